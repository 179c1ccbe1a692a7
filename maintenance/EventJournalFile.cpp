/*
 * Turns program events into binary records in a journal file and reads them back. A TLogEvent
 * takes its property list from a fixed class table; TLogStream writes it as a marker, a class
 * index and typed properties, with strings stored once in a pool and referred to by position.
 * Writer and reader each rebuild that pool from the add and purge records, so both must number
 * strings alike. OpenLogFile checks or writes the header and leaves the device just where the
 * stream must begin. An appended session has to open with a start session event, whose purge
 * brings the reader's pool back in step with the new stream.
 */
#include "maintenance/EventJournalFile.h"

#include "platform/core/Cp1250.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The literal is split because a hex escape takes in every hex digit that follows: written as one
// piece, the E of EJLF would become part of the escape. The size is 1 + 9 + 1 = 11 bytes, without
// the terminating zero.
const char kHeader[] = "\xFE"
                       "EJLF_1.00"
                       "\xFE";
constexpr int kHeaderSize = 11;
// Stands before each record. It begins with a zero byte, so it has to be handled with an explicit
// length of 4, never as a C string.
const char kMarker[] = {'\x00', '\x45', '\x4A', '\xFE'};

const QString kAdd = QStringLiteral("TStringPoolAddEvent");
const QString kPurge = QStringLiteral("TStringPoolPurgeEvent");
const QString kStart = QStringLiteral("TStartSessionEvent");
const QString kStop = QStringLiteral("TStopSessionEvent");
const QString kUnregistered = QStringLiteral("TUnregisteredEvent");

// The event classes: name, display name, the properties besides TickCount, and whether the class
// is one of the always recorded core classes.
struct ClassDef {
    const char *name;
    const char *display;
    // Comma-separated, in any order, since the TLogEvent constructor sorts them. TickCount is left
    // out here because the constructor adds it itself.
    const char *properties;
    bool core;
};

// A property's type is not stated here but follows from its name through KindOf, so a new numeric
// property must be entered there too. TUnregisteredEvent needs its row: ReadEvent builds that
// class for records it does not know.
const ClassDef kClasses[] = {
    {"TStringPoolAddEvent", "string pool add", "", true},
    {"TStringPoolPurgeEvent", "string pool purge", "", true},
    {"TStartSessionEvent", "start session", "BeginTime,Identifier", true},
    {"TStopSessionEvent", "stop session", "EndTime", true},
    {"TExceptionEvent", "exception", "Details,ExceptionClass,MessageStr", true},
    {"TUserMessageEvent", "user message", "Message", true},
    {"TEnterSectionEvent", "enter section", "Name", true},
    {"TLeaveSectionEvent", "leave section", "Name", true},
    {"TSeparatorEvent", "separator", "", true},
    {"TUnregisteredEvent", "unregistered event type", "", true},
    // standard controls
    {"TButtonEvent", "button click", "Action,WindowName", false},
    {"TRadioGroupEvent", "radio group select", "SelectedIndex,SelectedItem,WindowName", false},
    {"TComboBoxSelectEvent", "combo box select", "SelectedIndex,SelectedItem,WindowName", false},
    {"TListBoxSelectEvent", "list box select", "SelectedIndex,SelectedItem,WindowName", false},
    {"TEditEvent", "edit update", "Text,WindowName", false},
    {"TScrollBarEvent", "scrollbar position", "Orientation,Position,WindowName", false},
    {"TMenuEvent", "menu select", "MenuCaption", false},
    {"TActionEvent", "action execute", "Action,LinkedTo", false},
    // common controls
    {"TTabControlChangeEvent", "tab control change", "TabIndex,TabName,WindowName", false},
    {"TTrackBarChangeEvent", "track bar change", "Position,WindowName", false},
    {"TUpDownChangeEvent", "up/down change", "Position,WindowName", false},
    {"THotKeyChangeEvent", "hotkey change", "HotKey,WindowName", false},
    {"TCalendarChangeEvent", "calendar change", "DateTime,WindowName", false},
    {"THeaderSizeEvent", "header resize", "SectionIndex,SectionName,Size,WindowName", false},
    {"THeaderClickEvent", "header click", "SectionIndex,SectionName,WindowName", false},
    {"TListViewColumnClickEvent", "list view column click", "SectionIndex,SectionName,WindowName", false},
    {"TToolButtonEvent", "toolbar button", "Action,WindowName", false},
    {"TPageScrollerScrollEvent", "page scroller", "Direction,Position,WindowName", false},
    {"TTreeViewChangeEvent", "tree view select", "Index,WindowName", false},
    {"TTreeViewExpandEvent", "tree view expand", "Index,WindowName", false},
    {"TTreeViewCollapseEvent", "tree view collapse", "Index,WindowName", false},
    {"TTreeViewEditEvent", "tree view edit", "Index,Text,WindowName", false},
    {"TListViewChangeEvent", "list view select", "Index,WindowName", false},
    {"TListViewEditEvent", "list view edit", "Index,Text,WindowName", false},
    // windows
    {"TActivateEvent", "activate window", "WindowName", false},
    {"TMinMaxEvent", "minimize/maximize window", "Action,WindowName", false},
    {"TMoveSizeEvent", "move/size window", "Bottom,Left,Right,Top,WindowName", false},
    {"TSetFocusEvent", "set focus", "WindowName", false},
    {"TMouseClickEvent", "mouse click", "ControlName,X,Y", false},
    // further controls
    {"TSpeedButtonEvent", "speed button click", "WindowName", false},
    {"TGridCellChangeEvent", "grid cell change", "Cell,WindowName", false},
    {"TGridEditEvent", "grid cell edit", "Cell,Text,WindowName", false},
    {"TSplitterEvent", "splitter", "Position,WindowName", false},
    {"TCheckListBoxEvent", "check list box select", "CheckedState,SelectedIndex,SelectedItem,WindowName",
     false},
    // outline
    {"TOutlineNodeChangeEvent", "outline node change", "Node,NodeText,WindowName", false},
};

// The match is exact, case included; nullptr for a name outside the table.
const ClassDef *FindClass(const QString &name) {
    for (const ClassDef &c : kClasses)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The kind belongs to the name alone, so a property such as Position has the same kind in every
// class that lists it.
TLogPropKind KindOf(QStringView name) {
    static constexpr const char *integers[] = {
        "TickCount", "SelectedIndex", "Position",     "X",    "Y",     "Left", "Top", "Right",
        "Bottom",    "TabIndex",      "SectionIndex", "Size", "Index", "Node"};
    for (const char *n : integers)
        if (name == QLatin1String(n))
            return TLogPropKind::Integer;
    if (name == u"BeginTime" || name == u"EndTime" || name == u"DateTime")
        return TLogPropKind::Float;
    if (name == u"CheckedState")
        return TLogPropKind::Enumeration;
    // Any name not listed above becomes a string and goes through the pool.
    return TLogPropKind::LongString;
}

// The default has the type its kind is written with, so a property nobody sets still gives a valid
// record: 0, 0.0 or the empty string.
QVariant DefaultOf(TLogPropKind kind) {
    switch (kind) {
    case TLogPropKind::Float:
        return 0.0;
    case TLogPropKind::ShortString:
    case TLogPropKind::LongString:
        return QString();
    default:
        return 0;
    }
}

// Names are ordered byte by byte as the file keeps them.
bool NameLess(const TLogProperty &a, const TLogProperty &b) {
    return cp1250::encodeLossy(a.Name) < cp1250::encodeLossy(b.Name);
}

// Key for the pool index; it makes the lookup ignore case.
QString Folded(const QString &text) {
    return text.toCaseFolded();
}

// Raised for a read that comes up short and also for a negative property count.
const QString kTruncated =
    QStringLiteral("Protokol událostí je poškozený: záznam končí před koncem souboru.");

} // namespace

// ---- events ----------------------------------------------------------------------------------

TLogEvent::TLogEvent(const QString &className) : m_className(className) {
    // Stamped when the object is created, not when it is written. For an event being read,
    // ReadProperties replaces it with the recorded tick.
    m_properties.append({QStringLiteral("TickCount"), TLogPropKind::Integer, TickNow()});
    // A class outside the table gets TickCount alone. Skipping empty parts matters for classes
    // without properties, where splitting the empty list would otherwise yield one property with
    // an empty name.
    if (const ClassDef *c = FindClass(className))
        for (const QString &name : QString::fromLatin1(c->properties).split(u',', Qt::SkipEmptyParts)) {
            const TLogPropKind kind = KindOf(name);
            m_properties.append({name, kind, DefaultOf(kind)});
        }
    // TickCount takes its place among the others: TMoveSizeEvent ends up as Bottom, Left, Right,
    // TickCount, Top, WindowName. WriteProperties keeps this order.
    std::sort(m_properties.begin(), m_properties.end(), NameLess);
}

bool TLogEvent::HasProperty(const QString &name) const {
    return std::any_of(m_properties.begin(), m_properties.end(),
                       [&](const TLogProperty &p) { return p.Name == name; });
}

// Replaces the value but leaves the kind as it was. Nothing is converted here; WriteProperties
// converts by kind, and a text that is no number is then written as 0 for an integer property.
void TLogEvent::Set(const QString &name, const QVariant &value) {
    for (TLogProperty &p : m_properties)
        if (p.Name == name) {
            p.Value = value;
            return;
        }
    throw EEventJournalError(QStringLiteral("%1 has no property %2").arg(m_className, name));
}

// A missing name gives an invalid QVariant, where Set would throw.
QVariant TLogEvent::Value(const QString &name) const {
    for (const TLogProperty &p : m_properties)
        if (p.Name == name)
            return p.Value;
    return {};
}

bool TLogEvent::IsCoreClass(const QString &className) {
    const ClassDef *c = FindClass(className);
    return c && c->core;
}

bool TLogEvent::IsKnownClass(const QString &className) {
    return FindClass(className) != nullptr;
}

QString TLogEvent::DisplayName(const QString &className) {
    const ClassDef *c = FindClass(className);
    return c ? QString::fromLatin1(c->display) : QString();
}

// The signed result turns negative once the clock passes 2^31 ms, about 24.8 days, so ticks must
// be compared by wrapping difference and not by size.
qint32 TLogEvent::TickNow() {
    // The monotonic clock counts from the system's start, as the multimedia timer did; the
    // stamp wraps as a 32-bit millisecond count.
    return static_cast<qint32>(static_cast<quint32>(QDeadlineTimer::current().deadline()));
}

// ---- the stream ------------------------------------------------------------------------------

TLogStream::TLogStream(QIODevice &device) : m_device(device) {
    ResetPool();
}

// These four strings are known without add records, and their order is part of the format:
// Register writes index 0 for an add and Purge index 1 for a purge. The first string registered
// afterwards gets index 4.
void TLogStream::ResetPool() {
    m_pool = {kAdd, kPurge, kStart, kStop};
    m_index.clear();
    for (int i = 0; i < m_pool.size(); ++i)
        m_index.insert(Folded(m_pool[i]), i);
}

// The purge record's index 1 means the same before and after the reset, so a reader understands it
// whatever its pool holds at that point.
void TLogStream::Purge() {
    ResetPool();
    WriteMarker(1);
}

int TLogStream::PoolIndex(const QString &text) const {
    return m_index.value(Folded(text), -1);
}

// Writes an add record only for a string not yet in the pool. As the lookup ignores case, the
// first spelling wins: after "Save", a later "SAVE" gets the same index and is read back as
// "Save". The record carries no index; the reader derives it from the order of the add records.
void TLogStream::Register(const QString &text) {
    if (PoolIndex(text) >= 0)
        return;
    m_index.insert(Folded(text), int(m_pool.size()));
    m_pool.append(text);
    WriteMarker(0);
    WriteCountedString(text);
}

// The set holds the switched-off classes, so a class never mentioned is recorded. A core class may
// be put in it, but ClassEnabled ignores that.
void TLogStream::SetClassEnabled(const QString &className, bool enabled) {
    if (enabled)
        m_disabled.remove(className);
    else
        m_disabled.insert(className);
}

bool TLogStream::ClassEnabled(const QString &className) const {
    return TLogEvent::IsCoreClass(className) || !m_disabled.contains(className);
}

void TLogStream::WriteEvent(const TLogEvent &event) {
    const QString &cls = event.ClassName();
    // Leaves before anything is registered, so a switched-off event adds neither a record nor pool
    // strings.
    if (!ClassEnabled(cls))
        return;
    // When appending, the file may hold strings from an earlier session that this stream does not
    // know. If a reader already had 10 strings, it would put the next one at 10 while this stream
    // counts it as 4; the purge sets both back to four.
    if (cls == kStart)
        Purge();
    // Every string the event uses must be in the pool before its marker goes out, because an add
    // record is a record of its own and cannot stand in the middle of another.
    Register(cls);
    for (const TLogProperty &p : event.Properties()) {
        Register(p.Name);
        if (p.Kind == TLogPropKind::ShortString || p.Kind == TLogPropKind::LongString)
            Register(p.Value.toString());
    }
    WriteMarker(qint16(PoolIndex(cls)));
    WriteProperties(event);
    // This field follows the properties without a kind or name, so ReadEvent must read it under
    // the same condition or it would take these four bytes for the next marker.
    if (cls == QLatin1String("TExceptionEvent"))
        WriteInt32(event.Address);
    // Checked only after the whole event, since a purge between registering and writing would make
    // its indexes invalid. The pool may thus pass the limit by the strings of one event.
    if (m_pool.size() > MaxPoolSize)
        Purge();
}

void TLogStream::WriteMarker(qint16 classIndex) {
    if (m_device.write(kMarker, 4) != 4)
        throw EEventJournalError(m_device.errorString());
    WriteInt16(classIndex);
}

// Layout: a 32-bit count, then for each property a kind byte, the name's pool index and the value.
// A separator event, with TickCount alone, takes 4 + 2 for marker and class, 4 for the count and 1
// + 2 + 4 for the tick: 17 bytes.
void TLogStream::WriteProperties(const TLogEvent &event) {
    WriteInt32(qint32(event.Properties().size()));
    for (const TLogProperty &p : event.Properties()) {
        WriteByte(quint8(p.Kind));
        WritePoolString(p.Name);
        switch (p.Kind) {
        case TLogPropKind::Integer:
        case TLogPropKind::Enumeration:
            WriteInt32(p.Value.toInt());
            break;
        case TLogPropKind::Char:
            WriteByte(quint8(p.Value.toInt()));
            break;
        case TLogPropKind::Float:
            WriteExtended(p.Value.toDouble());
            break;
        case TLogPropKind::ShortString:
        case TLogPropKind::LongString:
            WritePoolString(p.Value.toString());
            break;
        }
    }
}

void TLogStream::WriteByte(quint8 value) {
    if (!m_device.putChar(char(value)))
        throw EEventJournalError(m_device.errorString());
}

void TLogStream::WriteInt16(qint16 value) {
    char b[2];
    qToLittleEndian(value, b);
    if (m_device.write(b, 2) != 2)
        throw EEventJournalError(m_device.errorString());
}

void TLogStream::WriteInt32(qint32 value) {
    char b[4];
    qToLittleEndian(value, b);
    if (m_device.write(b, 4) != 4)
        throw EEventJournalError(m_device.errorString());
}

// The 80-bit extended format: sign and 15-bit exponent (bias 16383) over a 64-bit mantissa with
// its leading bit explicit.
void TLogStream::WriteExtended(double value) {
    quint64 mantissa = 0;
    quint16 exponent = 0;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0.0) {
        int e = 0;
        const double m = std::frexp(std::fabs(value), &e); // m in [0.5, 1)
        // With m in [0.5, 1) the product lies in [2^63, 2^64), so it fits 64 bits and its top bit
        // is set, as the format requires.
        mantissa = quint64(std::ldexp(m, 64));
        // frexp scales to below 1 but the format to [1, 2), hence the -1: for 1.0, e is 1 and the
        // exponent becomes 16383.
        exponent = quint16(e - 1 + 16383);
    }
    char b[10];
    qToLittleEndian(mantissa, b);
    qToLittleEndian(quint16(exponent | (negative ? 0x8000 : 0)), b + 8);
    if (m_device.write(b, 10) != 10)
        throw EEventJournalError(m_device.errorString());
}

// The 16-bit length counts cp1250 bytes, so longer text is cut at 65535 bytes. Characters outside
// cp1250 are not preserved; the pool in memory keeps the full text.
void TLogStream::WriteCountedString(const QString &text) {
    const QByteArray bytes = cp1250::encodeLossy(text).left(0xFFFF);
    char b[2];
    qToLittleEndian(quint16(bytes.size()), b);
    if (m_device.write(b, 2) != 2 || m_device.write(bytes) != bytes.size())
        throw EEventJournalError(m_device.errorString());
}

void TLogStream::WritePoolString(const QString &text) {
    const int index = PoolIndex(text);
    // WriteEvent registers the strings first; getting here means a string was written without that
    // step.
    if (index < 0)
        throw EEventJournalError(QStringLiteral("TLogStream.WritePoolString of unregistered string"));
    WriteInt16(qint16(index));
}

// Either the full count or an exception, so the callers can use the bytes without checking. A
// count of 0, as for an empty string, succeeds.
QByteArray TLogStream::ReadBytes(qint64 count) {
    const QByteArray bytes = m_device.read(count);
    if (bytes.size() != count)
        throw EEventJournalError(kTruncated);
    return bytes;
}

quint8 TLogStream::ReadByte() {
    return quint8(ReadBytes(1).at(0));
}

qint16 TLogStream::ReadInt16() {
    return qFromLittleEndian<qint16>(ReadBytes(2).constData());
}

qint32 TLogStream::ReadInt32() {
    return qFromLittleEndian<qint32>(ReadBytes(4).constData());
}

double TLogStream::ReadExtended() {
    const QByteArray b = ReadBytes(10);
    const quint64 mantissa = qFromLittleEndian<quint64>(b.constData());
    const quint16 se = qFromLittleEndian<quint16>(b.constData() + 8);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    double value = 0;
    // The shift drops the explicit leading bit: anything left marks a NaN, nothing left an
    // infinity.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) ? std::nan("") : INFINITY;
    else if (mantissa != 0)
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

QString TLogStream::ReadCountedString() {
    const quint16 length = qFromLittleEndian<quint16>(ReadBytes(2).constData());
    return cp1250::decode(ReadBytes(length));
}

QString TLogStream::ReadPoolString() {
    const int index = ReadInt16();
    // The index is read as signed, so bytes FF FF arrive as -1 and are refused along with indexes
    // past the pool's end.
    if (index < 0 || index >= m_pool.size())
        throw EEventJournalError(
            QStringLiteral("TLogStream.ReadPoolString read invalid pool index: %1").arg(index));
    return m_pool[index];
}

void TLogStream::ReadProperties(TLogEvent &event) {
    const qint32 count = ReadInt32();
    if (count < 0)
        throw EEventJournalError(kTruncated);
    // The value is read according to the kind in the file, not the class's own kind, so the
    // position stays right even for a property that is then dropped.
    for (qint32 i = 0; i < count; ++i) {
        const auto kind = TLogPropKind(ReadByte());
        const QString name = ReadPoolString();
        QVariant value;
        switch (kind) {
        case TLogPropKind::Integer:
        case TLogPropKind::Enumeration:
            value = ReadInt32();
            break;
        case TLogPropKind::Char:
            value = int(ReadByte());
            break;
        case TLogPropKind::Float:
            value = ReadExtended();
            break;
        case TLogPropKind::ShortString:
        case TLogPropKind::LongString:
            value = ReadPoolString();
            break;
        default:
            break; // other kinds carry no value
        }
        // A property the class does not have is read and dropped.
        if (event.HasProperty(name))
            event.Set(name, value);
    }
}

// Needed after a record of unknown class, which may carry more data behind its properties, as
// TExceptionEvent does. Without another marker the device is left at its end and the next
// ReadEvent returns nullptr.
void TLogStream::SkipToMarker() {
    // Byte by byte up to the next marker, which stays for the next read.
    QByteArray window;
    while (!m_device.atEnd()) {
        char c = 0;
        if (!m_device.getChar(&c))
            break;
        window.append(c);
        // The window slides over the last four bytes, so a marker is found at any offset.
        if (window.size() > 4)
            window.remove(0, 1);
        if (window.size() == 4 && std::memcmp(window.constData(), kMarker, 4) == 0) {
            // Needs a device that can seek.
            m_device.seek(m_device.pos() - 4);
            return;
        }
    }
}

// Add and purge records are handled inside the loop and never returned; they only update the pool.
// nullptr means the data ended exactly between two records, while a record cut short throws.
std::unique_ptr<TLogEvent> TLogStream::ReadEvent() {
    for (;;) {
        if (m_device.atEnd())
            return nullptr;
        ReadBytes(4); // the marker is not compared
        QString cls;
        try {
            cls = ReadPoolString();
        } catch (const EEventJournalError &e) {
            // An invalid class index does not stop the reading: the message serves as the class
            // name, which no table entry matches, so the record comes back as unregistered. If the
            // index itself was cut off, ReadProperties then finds no bytes and throws.
            cls = e.Message();
        }
        cls.truncate(63);
        if (cls == kAdd) {
            const QString text = ReadCountedString();
            if (PoolIndex(text) < 0)
                m_index.insert(Folded(text), int(m_pool.size()));
            // Appended even when the index already has the text. Two strings that differed when
            // written can become equal in cp1250, and skipping the second would shift every later
            // index by one.
            m_pool.append(text);
            continue;
        }
        if (cls == kPurge) {
            ResetPool();
            continue;
        }
        if (!TLogEvent::IsKnownClass(cls) || cls == kUnregistered) {
            // Of the recorded properties only TickCount survives, since this class has no others;
            // the original name is kept as the recorded class.
            auto event = std::make_unique<TLogEvent>(kUnregistered);
            event->SetRecordedClass(cls);
            ReadProperties(*event);
            SkipToMarker();
            return event;
        }
        auto event = std::make_unique<TLogEvent>(cls);
        ReadProperties(*event);
        if (cls == QLatin1String("TExceptionEvent"))
            event->Address = ReadInt32();
        return event;
    }
}

// ---- the file --------------------------------------------------------------------------------

TLogFile::TLogFile(std::unique_ptr<QFile> file) : m_file(std::move(file)), m_stream(*m_file) {}

// Destroying the owned QFile closes the journal; m_stream merely refers to it.
TLogFile::~TLogFile() = default;

QByteArray LogHeader() {
    return QByteArray(kHeader, kHeaderSize);
}

// On success the device stands just behind the header, at the first record. A file shorter than 11
// bytes, even an empty one, does not match and is refused.
void CheckLogHeader(QIODevice &device) {
    if (device.read(kHeaderSize) != LogHeader())
        throw EEventJournalError(QStringLiteral("File is not an event log."));
}

// Only a slash counts as a folder. "run.evt" goes beside the program, "logs/run.evt" stays as
// given, "logs/" gets the program's base name with .evt, and an empty name gives that same default
// in the program's folder. A name without an extension gets none added.
QString EventLogFileName(const QString &fileName) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QFileInfo given(fileName);
    const bool hasFolder = fileName.contains(u'/');
    const QString folder = hasFolder ? given.path() : program.absolutePath();
    QString name = given.fileName();
    if (name.isEmpty())
        name = program.completeBaseName() + QStringLiteral(".evt");
    return folder + u'/' + name;
}

// Reading demands an existing file with a valid header. Appending creates a missing file, but a
// file that opens with a wrong header is refused with its content untouched.
std::unique_ptr<TLogFile> OpenLogFile(const QString &fileName, bool append) {
    auto file = std::make_unique<QFile>(fileName);
    if (!append) {
        if (!file->exists())
            throw EEventJournalError(QStringLiteral("Event journal log does not exist"));
        if (!file->open(QIODevice::ReadOnly))
            throw EEventJournalError(file->errorString());
        CheckLogHeader(*file);
        return std::make_unique<TLogFile>(std::move(file));
    }
    // Shared by the two branches that start an empty journal. It uses file by reference, so it
    // must run before the pointer is moved into TLogFile.
    auto create = [&] {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EEventJournalError(file->errorString());
        if (file->write(LogHeader()) != kHeaderSize)
            throw EEventJournalError(file->errorString());
    };
    if (!file->exists()) {
        create();
    } else if (file->open(QIODevice::ReadWrite)) {
        CheckLogHeader(*file); // a wrong header closes the file with it and is raised
        // The header check leaves the position at byte 11; without this step new records would
        // overwrite the oldest ones.
        file->seek(file->size());
    } else {
        // An existing journal that cannot be opened is replaced by an empty one.
        create();
    }
    return std::make_unique<TLogFile>(std::move(file));
}
