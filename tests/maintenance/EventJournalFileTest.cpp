// The event journal file: the header, the records of every event class read back as written,
// the string pool's add and purge records at the byte level, the skip over a record of an
// unknown class, and files that are refused (foreign, truncated, missing) without being touched.

#include "maintenance/EventJournalFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The first of the four marker bytes is NUL, so the length is passed explicitly; without it the
// array would be built from an empty C string. The pool index follows with its low byte first:
// index 1 gives 00 45 4A FE 01 00.
QByteArray JournalMarker(qint16 index) {
    QByteArray b("\x00\x45\x4A\xFE", 4);
    b.append(char(index & 0xFF)).append(char((index >> 8) & 0xFF));
    return b;
}

// An add record is the marker with pool index 0, a 16-bit byte count with the low byte first, and
// the raw text. "Varnel" gives 06 00 and its six letters, an empty text just 00 00. The count has
// two bytes, so a text must stay below 65536 bytes.
QByteArray JournalAdd(const QByteArray &text) {
    QByteArray b = JournalMarker(0);
    b.append(char(text.size() & 0xFF)).append(char(text.size() >> 8)).append(text);
    return b;
}

// The low byte comes first, so 1234 (0x4D2) becomes D2 04 00 00. Shifting as quint32 keeps
// negative values free of sign extension.
QByteArray JournalInt32(qint32 v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char((quint32(v) >> (8 * i)) & 0xFF));
    return b;
}

// Writes the events into a buffer and reads them back.
struct JournalBuffer {
    // The order of declaration matters: the buffer points at the bytes and the writer refers to
    // the buffer, so each has to be constructed before the next.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    TLogStream writer{buffer};

    JournalBuffer() { buffer.open(QIODevice::ReadWrite); }

    // Reads through a second buffer and a new stream, so the string pool is rebuilt from the bytes
    // alone and the writer's position stays where it was. A null event ends the loop; an error
    // thrown by ReadEvent passes on to the test.
    std::vector<std::unique_ptr<TLogEvent>> ReadAll() {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TLogStream reader(in);
        std::vector<std::unique_ptr<TLogEvent>> events;
        while (auto e = reader.ReadEvent())
            events.push_back(std::move(e));
        return events;
    }
};

// 45000.75 is an exact binary fraction (0xAFC8.C), so its stored bytes can be compared exactly.
TLogEvent JournalSession(const QString &identifier) {
    TLogEvent e(QStringLiteral("TStartSessionEvent"));
    e.Set(QStringLiteral("BeginTime"), 45000.75);
    e.Set(QStringLiteral("Identifier"), identifier);
    e.Set(QStringLiteral("TickCount"), 1234);
    return e;
}

// Only the text varies. The window name is constant, so after the first edit a further one brings
// at most one new string into the pool.
TLogEvent JournalEdit(const QString &text) {
    TLogEvent e(QStringLiteral("TEditEvent"));
    e.Set(QStringLiteral("WindowName"), QStringLiteral("fmTest.edJmeno"));
    e.Set(QStringLiteral("Text"), text);
    return e;
}

} // namespace

TEST(EventJournalFile, EveryEventClassReadsBackAsWritten) {
    // The session start comes first and the session stop last, so the events form one complete
    // session in the stream.
    const QStringList classes{"TStartSessionEvent",
                              "TExceptionEvent",
                              "TUserMessageEvent",
                              "TEnterSectionEvent",
                              "TLeaveSectionEvent",
                              "TSeparatorEvent",
                              "TButtonEvent",
                              "TRadioGroupEvent",
                              "TComboBoxSelectEvent",
                              "TListBoxSelectEvent",
                              "TEditEvent",
                              "TScrollBarEvent",
                              "TMenuEvent",
                              "TActionEvent",
                              "TTabControlChangeEvent",
                              "TTrackBarChangeEvent",
                              "TUpDownChangeEvent",
                              "THotKeyChangeEvent",
                              "TCalendarChangeEvent",
                              "THeaderSizeEvent",
                              "THeaderClickEvent",
                              "TListViewColumnClickEvent",
                              "TToolButtonEvent",
                              "TPageScrollerScrollEvent",
                              "TTreeViewChangeEvent",
                              "TTreeViewExpandEvent",
                              "TTreeViewCollapseEvent",
                              "TTreeViewEditEvent",
                              "TListViewChangeEvent",
                              "TListViewEditEvent",
                              "TActivateEvent",
                              "TMinMaxEvent",
                              "TMoveSizeEvent",
                              "TSetFocusEvent",
                              "TMouseClickEvent",
                              "TSpeedButtonEvent",
                              "TGridCellChangeEvent",
                              "TGridEditEvent",
                              "TSplitterEvent",
                              "TCheckListBoxEvent",
                              "TOutlineNodeChangeEvent",
                              "TStopSessionEvent"};
    JournalBuffer journal;
    std::vector<TLogEvent> written;
    // The counter runs on across the classes, so each property gets a value of its own and one
    // read into the wrong property or event shows up.
    int n = 0;
    for (const QString &cls : classes) {
        TLogEvent e(cls);
        for (const TLogProperty &p : e.Properties()) {
            ++n;
            switch (p.Kind) {
            case TLogPropKind::Float:
                // Eighths are exact in binary, 44000.125 for n = 1, so the comparison needs no
                // tolerance.
                e.Set(p.Name, 44000.0 + n / 8.0);
                break;
            case TLogPropKind::LongString:
            case TLogPropKind::ShortString:
                // The Czech letter takes the text outside ASCII, and the number gives the string
                // its own entry in the pool.
                e.Set(p.Name, QStringLiteral("%1 hodnota č. %2").arg(p.Name).arg(n));
                break;
            default:
                // Odd numbers turn negative: n = 1 gives -7 and n = 2 gives 14, so the sign has to
                // survive the round trip too.
                e.Set(p.Name, n * (n % 2 ? -7 : 7));
            }
        }
        // The address is a member outside the property list, so the loop above does not fill it.
        // It is compared below for the other classes as well, where it kept its initial value.
        if (cls == QLatin1String("TExceptionEvent"))
            e.Address = 0x00401A2B;
        journal.writer.WriteEvent(e);
        written.push_back(e);
    }
    const auto read = journal.ReadAll();
    // This check is fatal because the loop below indexes both vectors by the size of the one read.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(written[i].ClassName().toStdString());
        EXPECT_EQ(read[i]->ClassName(), written[i].ClassName());
        ASSERT_EQ(read[i]->Properties().size(), written[i].Properties().size());
        for (qsizetype p = 0; p < read[i]->Properties().size(); ++p) {
            EXPECT_EQ(read[i]->Properties()[p].Name, written[i].Properties()[p].Name);
            EXPECT_EQ(read[i]->Properties()[p].Value, written[i].Properties()[p].Value)
                << written[i].Properties()[p].Name.toStdString();
        }
        EXPECT_EQ(read[i]->Address, written[i].Address);
    }
}

// The order fixes the layout of a record and of the add records before it. "TickCount" stands
// before "Top" because 'i' is below 'o'.
TEST(EventJournalFile, PropertiesAreInByteOrderOfTheirNames) {
    const auto names = [](const TLogEvent &e) {
        QStringList list;
        for (const TLogProperty &p : e.Properties())
            list << p.Name;
        return list;
    };
    EXPECT_EQ(names(TLogEvent(QStringLiteral("TStartSessionEvent"))),
              QStringList({"BeginTime", "Identifier", "TickCount"}));
    EXPECT_EQ(names(TLogEvent(QStringLiteral("TMouseClickEvent"))),
              QStringList({"ControlName", "TickCount", "X", "Y"}));
    EXPECT_EQ(names(TLogEvent(QStringLiteral("TMoveSizeEvent"))),
              QStringList({"Bottom", "Left", "Right", "TickCount", "Top", "WindowName"}));
}

// A new journal after the first session start, byte by byte: the purge, the add records of the
// session's strings in name order, then the record itself.
TEST(EventJournalFile, FirstSessionStartWritesPurgeAddsAndRecord) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    // Index 1 is the purge entry; the journal begins with it although the pool is still new.
    QByteArray expected = JournalMarker(1);
    // The adds follow the properties, each name ahead of its value if that is a string. So
    // "Varnel" comes between "Identifier" and "TickCount", while BeginTime, a number, adds just
    // its name.
    expected +=
        JournalAdd("BeginTime") + JournalAdd("Identifier") + JournalAdd("Varnel") + JournalAdd("TickCount");
    // Index 2 is TStartSessionEvent, and 3 is the number of properties that follow.
    expected += JournalMarker(2) + JournalInt32(3);
    // BeginTime: kind 4, pool 4, 45000.75 as 80-bit extended
    expected += QByteArray("\x04\x04\x00", 3) + QByteArray::fromHex("0000000000c0c8af0e40");
    // Kind 0A has a pool index as its value: the name is at 5 and the text at 6, both 16-bit with
    // the low byte first.
    expected += QByteArray("\x0A\x05\x00\x06\x00", 5);              // Identifier = pool 6
    // Kind 1 has a 32-bit integer after the name's index, here 7.
    expected += QByteArray("\x01\x07\x00", 3) + JournalInt32(1234); // TickCount
    EXPECT_EQ(journal.bytes.toHex(' '), expected.toHex(' '));
    // The first four names have fixed places and need no add record, so the session's own strings
    // begin at index 4.
    EXPECT_EQ(journal.writer.Pool(),
              QStringList({"TStringPoolAddEvent", "TStringPoolPurgeEvent", "TStartSessionEvent",
                           "TStopSessionEvent", "BeginTime", "Identifier", "Varnel", "TickCount"}));
}

// The pool lookup ignores letter case: a text that differs from a pooled one only in case reuses
// that entry and comes back in the first spelling.
TEST(EventJournalFile, PoolStringsAreSharedAndMatchedWithoutLetterCase) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("Nový text")));
    // Taken before the second edit, so the bytes from here on belong to that edit alone.
    const qsizetype afterFirst = journal.bytes.size();
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("NOVÝ TEXT")));
    // Everything is pooled already: the second edit is only its record.
    EXPECT_EQ(journal.bytes.mid(afterFirst).left(6),
              JournalMarker(qint16(journal.writer.Pool().indexOf("TEditEvent"))));
    journal.writer.WriteEvent(JournalEdit(QString()));
    // An empty text is a pool entry too, with a length of zero, and not a missing value.
    EXPECT_TRUE(journal.bytes.contains(JournalAdd("")));

    const auto read = journal.ReadAll();
    ASSERT_EQ(read.size(), 4u);
    // Index 0 is the session start, so the edits are at 1 to 3. The one at 2 was written in
    // capitals and takes the spelling of the one at 1.
    EXPECT_EQ(read[1]->Text("Text"), QStringLiteral("Nový text"));
    EXPECT_EQ(read[2]->Text("Text"), QStringLiteral("Nový text"));
    EXPECT_EQ(read[3]->Text("Text"), QString());
}

TEST(EventJournalFile, EachSessionStartsWithPurgeAndAddsItsStringsAgain) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    journal.writer.WriteEvent(TLogEvent(QStringLiteral("TStopSessionEvent")));
    const qsizetype second = journal.bytes.size();
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    // The purge has to come ahead of the adds: the new strings are numbered from 4 again, and a
    // reader that kept the old pool would resolve the indexes to the wrong strings.
    EXPECT_TRUE(journal.bytes.mid(second).startsWith(JournalMarker(1) + JournalAdd("BeginTime")));
    EXPECT_EQ(journal.bytes.count(JournalAdd("Varnel")), 2);
    // Purge and add records are used up inside the reader and not returned, so only start, stop
    // and start are counted.
    EXPECT_EQ(journal.ReadAll().size(), 3u);
}

TEST(EventJournalFile, PoolIsPurgedAfterTheRecordThatFillsIt) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    int i = 0;
    // Each numbered edit adds exactly one string, apart from the first, which also brings in the
    // class and property names. The loop therefore stops right at the limit without stepping over
    // it.
    while (journal.writer.Pool().size() < TLogStream::MaxPoolSize)
        journal.writer.WriteEvent(JournalEdit(QString::number(i++)));
    // The pool holds 15999 strings: the next new string makes 16000 and a purge follows.
    EXPECT_FALSE(journal.bytes.endsWith(JournalMarker(1)));
    // The purge has to follow the record that uses the new index; written before it, the record
    // would point into an emptied pool.
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("poslední")));
    EXPECT_TRUE(journal.bytes.endsWith(JournalMarker(1)));
    EXPECT_EQ(journal.writer.Pool().size(), 4);
    // After the purge the strings are added again, and the whole journal reads back.
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("poslední")));
    const auto read = journal.ReadAll();
    // The numbered edits, plus the session start and the two last edits.
    ASSERT_EQ(read.size(), size_t(i) + 3);
    EXPECT_EQ(read.back()->Text("Text"), QStringLiteral("poslední"));
}

// One ordinary class and one core class are switched off; for the core class the switch has no
// effect.
TEST(EventJournalFile, SwitchedOffClassesAreDroppedButCoreClassesAlwaysWritten) {
    JournalBuffer journal;
    journal.writer.SetClassEnabled(QStringLiteral("TEditEvent"), false);
    journal.writer.SetClassEnabled(QStringLiteral("TExceptionEvent"), false);
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("skryto")));
    TLogEvent ex(QStringLiteral("TExceptionEvent"));
    ex.Set(QStringLiteral("MessageStr"), QStringLiteral("chyba"));
    journal.writer.WriteEvent(ex);
    const auto read = journal.ReadAll();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->ClassName(), QStringLiteral("TExceptionEvent"));
    // A dropped event must leave no strings behind either, so its text may not appear even in an
    // add record.
    EXPECT_FALSE(journal.bytes.contains("skryto"));
}

TEST(EventJournalFile, RecordOfUnknownClassIsSkippedToTheNextMarker) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    // At this point the index is 7 in the writer's pool and will be the same in the reader's. It
    // fits into one byte, which is why the high byte is written as a plain zero below.
    const qint16 tick = qint16(journal.writer.Pool().indexOf("TickCount"));
    // A class of a newer program: one known property, then bytes that only it understands.
    QByteArray foreign = JournalAdd("TNewerEvent") + JournalMarker(8) + JournalInt32(1);
    foreign += QByteArray("\x01", 1) + QByteArray(1, char(tick)) + QByteArray(1, 0) + JournalInt32(77);
    // 00 45 4A begins like a marker, but 13 stands in the place of FE: the skip has to compare all
    // four bytes and not stop at this near match.
    foreign += QByteArray("\x05\x00\x45\x4A\x13\x37", 6);
    journal.bytes += foreign;
    // The foreign bytes were appended past the buffer, whose position is still at the old end;
    // without the seek the next session would overwrite them.
    journal.buffer.seek(journal.bytes.size());
    // The writer's pool does not know the foreign add: the next session starts with a purge.
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Další")));

    const auto read = journal.ReadAll();
    ASSERT_EQ(read.size(), 3u);
    // The event gets a substitute class name and keeps the recorded one apart. The property read
    // before the unknown bytes is kept as well.
    EXPECT_EQ(read[1]->ClassName(), QStringLiteral("TUnregisteredEvent"));
    EXPECT_EQ(read[1]->RecordedClass(), QStringLiteral("TNewerEvent"));
    EXPECT_EQ(read[1]->Value("TickCount"), QVariant(77));
    EXPECT_EQ(read[2]->Text("Identifier"), QStringLiteral("Další"));
}

TEST(EventJournalFile, PoolErrorsAreNamed) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TLogStream stream(buffer);
    try {
        stream.WritePoolString(QStringLiteral("nikde"));
        // Reached only if nothing was thrown; without it a call that succeeds would pass the test
        // unnoticed.
        ADD_FAILURE() << "an unregistered string was written";
    } catch (const EEventJournalError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TLogStream.WritePoolString of unregistered string"));
    }
    // A new pool has entries 0 to 3, so 4 is the first index past the end. -1 is stored as FF FF
    // and checks that the index is read as signed.
    for (const qint16 index : {qint16(4), qint16(-1)}) {
        bytes = QByteArray(1, char(index & 0xFF)) + QByteArray(1, char((index >> 8) & 0xFF));
        // The previous round moved the position past the two bytes, so each round has to go back
        // to the start.
        buffer.seek(0);
        try {
            stream.ReadPoolString();
            ADD_FAILURE() << "index " << index << " was read";
        } catch (const EEventJournalError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("TLogStream.ReadPoolString read invalid pool index: %1").arg(index));
        }
    }
}

// An 80-bit extended has a longer mantissa and a wider exponent than a double, so even the largest
// double and the smallest subnormal one must come back exactly.
TEST(EventJournalFile, ExtendedFloatsKeepTheirValue) {
    for (const double value : {0.0, 1.0, -2.5, 45000.75, 1e-300, 1.7976931348623157e308, 4.9e-324}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        TLogStream stream(buffer);
        stream.WriteExtended(value);
        ASSERT_EQ(bytes.size(), 10);
        buffer.seek(0);
        EXPECT_EQ(stream.ReadExtended(), value);
    }
    QByteArray one;
    QBuffer buffer(&one);
    buffer.open(QIODevice::WriteOnly);
    TLogStream(buffer).WriteExtended(1.0);
    // The mantissa of 1.0 is 80 followed by seven zero bytes, as its leading one is stored, and
    // the exponent is the bias 3FFF. With the low byte first that makes seven zeros, 80, FF 3F.
    EXPECT_EQ(one.toHex(), QByteArray("0000000000000080ff3f"));
}

// ---- files -------------------------------------------------------------------------------------

TEST(EventJournalFile, AppendingCreatesTheHeaderAndGrowsOverSessions) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Varnel.evt"));
    // The file object ends with each round and closes the journal, so the second round opens an
    // existing file and has to append to it.
    for (int session = 0; session < 2; ++session) {
        auto file = OpenLogFile(name, true);
        file->Stream().WriteEvent(JournalSession(QStringLiteral("Varnel")));
        file->Stream().WriteEvent(TLogEvent(QStringLiteral("TStopSessionEvent")));
    }
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(LogHeader() + JournalMarker(1)));
    auto file = OpenLogFile(name, false);
    int count = 0;
    while (file->Stream().ReadEvent())
        ++count;
    // Two sessions with a start and a stop each, read by one stream across the border between
    // them.
    EXPECT_EQ(count, 4);
}

TEST(EventJournalFile, ForeignTruncatedAndMissingFilesAreRefusedUntouched) {
    QTemporaryDir dir;
    // The description is also used as the file's name, so it has to differ from case to case.
    struct Case {
        const char *what;
        QByteArray content;
        bool append;
        QString message;
    };
    const QString notLog = QStringLiteral("File is not an event log.");
    // Appending creates a missing file with its header, but it must not take a file with a cut
    // header for a new one and complete it.
    const Case cases[] = {
        {"foreign file, appending", "PK\x03\x04 not a journal at all", true, notLog},
        {"foreign file, reading", "PK\x03\x04 not a journal at all", false, notLog},
        {"truncated header, appending", LogHeader().left(5), true, notLog},
        {"truncated header, reading", LogHeader().left(10), false, notLog},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = dir.filePath(QString::fromLatin1(c.what) + QStringLiteral(".evt"));
        {
            // The enclosing block closes the file, so the content is written out before
            // OpenLogFile looks at it.
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        try {
            OpenLogFile(name, c.append);
            ADD_FAILURE() << "the file was opened";
        } catch (const EEventJournalError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.content);
    }
    try {
        OpenLogFile(dir.filePath(QStringLiteral("chybi.evt")), false);
        ADD_FAILURE() << "a missing journal was opened";
    } catch (const EEventJournalError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Event journal log does not exist"));
    }
    // Opening for reading must not create the file, as opening for appending does.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("chybi.evt"))));
}

TEST(EventJournalFile, RecordCutShortIsReportedInCzech) {
    JournalBuffer journal;
    journal.writer.WriteEvent(JournalSession(QStringLiteral("Varnel")));
    journal.writer.WriteEvent(JournalEdit(QStringLiteral("text")));
    // Three bytes are less than the last record, so its marker stays and the data runs out inside
    // it. A journal that ends between two records is no error: ReadEvent then returns null.
    journal.bytes.chop(3);
    try {
        journal.ReadAll();
        ADD_FAILURE() << "a cut record was read";
    } catch (const EEventJournalError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Protokol událostí je poškozený: záznam končí před koncem souboru."));
    }
}

TEST(EventJournalFile, FileNameDefaultsToTheProgramsNameAndFolder) {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString programDir = program.absolutePath();
    // An empty name takes both folder and name from the program: /opt/v/app.bin gives
    // /opt/v/app.evt. Only the last suffix is cut, so app.1.bin gives app.1.evt.
    EXPECT_EQ(EventLogFileName(QString()),
              programDir + u'/' + program.completeBaseName() + QStringLiteral(".evt"));
    // A bare file name goes beside the program and not into the current directory, so the result
    // does not depend on where the program was started.
    EXPECT_EQ(EventLogFileName(QStringLiteral("akce.evt")), programDir + QStringLiteral("/akce.evt"));
    EXPECT_EQ(EventLogFileName(QStringLiteral("/tmp/j/akce.evt")), QStringLiteral("/tmp/j/akce.evt"));
    // A trailing slash marks a folder, which is completed with the program's base name.
    EXPECT_EQ(EventLogFileName(QStringLiteral("/tmp/j/")),
              QStringLiteral("/tmp/j/") + program.completeBaseName() + QStringLiteral(".evt"));
}
