#pragma once
// While it lives, the calling thread meets the permissions of files and folders as an ordinary
// user does: the superuser's power to read and search any folder is set aside (taken out of its
// effective capabilities, and given back at the end), so that a folder made unreadable with
// chmod 000 is unreadable to tests run as root too. For an ordinary user nothing changes.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TAsOrdinaryUser {
public:
    TAsOrdinaryUser() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_reduced = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~TAsOrdinaryUser() {
        if (m_reduced)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    TAsOrdinaryUser(const TAsOrdinaryUser &) = delete;
    TAsOrdinaryUser &operator=(const TAsOrdinaryUser &) = delete;

    // Whether permissions now hold for this thread.
    bool Holds() const { return m_reduced || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_reduced = false;
};
