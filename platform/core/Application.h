#pragma once
// TApplication: the program-wide state, behind one door.
//
// Whatever the program keeps for the whole run (the database session, the register of shared
// tables, the database resolver, the SQL engine, the message and dialog handlers, the lock
// files and their user, the table cache size, the ini images and the configuration folder,
// the mail and outside-program settings, the sort hubs' tables, the wait cursor's nesting)
// lives in one application object, never in a global or a function-local static. main() makes
// it (system's TSystemApp is one) and installs it; a test installs a fresh one, sees fresh state
// everywhere, and puts the old one back.
//
// Each piece of code keeps its state in a struct of its own, private to it, and reaches it
// through one accessor of its own that calls State<T>(): the struct is made on first use inside
// the current application object and dies with that object, the last made first. Objects made
// while one application object is current (tables, databases, ini handles, ...) belong to it
// and are to be gone before it is destroyed. Two objects alive at once keep their tables and
// lock files apart, as two programs on the same files would. Until main() or a test installs
// an object, a fallback one made on first use serves (tools, benchmarks, tests of the platform).
//
// Threads: the application object and everything reached through it (the table engine, the
// datasets, the SQL engine, the ini images, the services of the user interface) are used from
// the main thread only, so none of it locks. The only other thread is the instance manager's
// listener (system/SingleInstance.h), which locks what it shares itself.

#include <memory>
#include <typeinfo>
#include <vector>

class QDate;
class QDateTime;
class QTime;

class TApplication {
public:
    TApplication();
    virtual ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    // The state of type T in this object, made (value-initialised) on first use.
    template <class T> T &State() {
        if (void *found = Find(typeid(T)))
            return *static_cast<T *>(found);
        auto made = std::make_unique<T>();
        T &state = *made;
        Add(typeid(T), made.release(), [](void *p) { delete static_cast<T *>(p); });
        return state;
    }

protected:
    // Destroys the states now, this object being the current one meanwhile (a derived class
    // that owns objects using the states calls it after freeing them).
    void DestroyStates();

private:
    struct Slot {
        const std::type_info *type;
        void *object;
        void (*destroy)(void *);
    };
    void *Find(const std::type_info &type) const;
    void Add(const std::type_info &type, void *object, void (*destroy)(void *));

    std::vector<Slot> m_slots;
};

// The current application object: the one installed, else the fallback.
TApplication &CurrentApplication();
// Makes `app` the current object (not taken over; null goes back to the fallback) and returns
// the one installed before (null for the fallback).
TApplication *InstallApplication(TApplication *app);

// Makes an application object current for a scope (its construction or destruction, a test).
class TApplicationScope {
public:
    explicit TApplicationScope(TApplication *app) : m_previous(InstallApplication(app)) {}
    ~TApplicationScope() { InstallApplication(m_previous); }
    TApplicationScope(const TApplicationScope &) = delete;
    TApplicationScope &operator=(const TApplicationScope &) = delete;

private:
    TApplication *m_previous;
};

// The program's clock: the local date and time now, as TDateTime::now() and today() read them.
// It runs with the system's time unless the current application object has it fixed (a test
// sets the moment it needs, e.g. 17:59 or 18:00 of a due day).
QDateTime ApplicationNow();
// Fixes the clock of the current application object at `moment`; an invalid moment lets it run
// with the system's time again.
void SetApplicationClock(const QDateTime &moment);
// The program's clock as a date and a time of day, which is all a record's stamp or a default
// date needs: the same moment ApplicationNow() gives, without building a local QDateTime (which
// reads the system's time zone anew every time).
void ApplicationLocalNow(QDate &date, QTime &time);
// The system's local date today, whatever the program's clock says (the current year that
// completes a date typed or read without one).
QDate SystemToday();
