// SPDX-License-Identifier: GPL-3.0-or-later
// Plain logic with no widget: message texts, placement, the status line, files and folders.
#include "app/command_line.h"
#include "colouring/colour_names.h"
#include "colouring/keyword_list.h"
#include "colouring/keyword_reference.h"
#include "colouring/line_numbers.h"
#include "editor/text/line_marks.h"
#include "editor/text/text_replace.h"
#include "editor/text/text_rules.h"
#include "main_window/recent_files.h"
#include "main_window/status_line.h"
#include "toolkit/atomic_file.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/text_edits.h"
#include "toolkit/whole_lines.h"
#include "toolkit/window_placement.h"
#include "tools/error_places.h"
#include "tools/interpreters.h"
#include "tools/terminal_text.h"
#include "tools/tool_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <tuple>

#include <fstream>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

// Registers the type with Qt's meta-type system so that addColumn and QFETCH can carry it in a
// QVariant. It has to stand at global scope and come before the first test that names the type in
// a column.
Q_DECLARE_METATYPE(WindowRect)
Q_DECLARE_METATYPE(std::vector<std::string>)

char* toString(const WindowRect& r)
{
    // QCOMPARE finds this overload by argument-dependent lookup, so it must stay in the namespace
    // of WindowRect. It prints left,top widthxheight: a window at 370,148 of 809 by 652 shows as
    // "370,148 809x652". QTest::toString allocates the text and Qt Test frees it, so a pointer to
    // local storage must not be returned here.
    return QTest::toString(QStringLiteral("%1,%2 %3x%4").arg(r.left).arg(r.top).arg(r.width).arg(r.height));
}

// close() as the program sees it here: the system's, unless a test makes the next close
// of one descriptor fail (as it may on a network file system), counting the closes of
// that descriptor meanwhile.
namespace closing {
// The descriptor whose next close is to report failure; -1 stands for none. It works once: close()
// sets it back to -1 as it fails.
int failNext = -1;
// Counts closes of the watched descriptor alone. A test sets it to zero before the step it
// measures.
int closes = 0;
// The descriptor whose closes are counted, or -1 for none. It is separate from failNext so that
// counting goes on after the one failure has been used up, which is how a second close would show.
int watched = -1;
} // namespace closing

// With C linkage and the C library's own name and signature, this definition is the one that calls
// to close() from code linked into the test program reach. No hook is needed in the code under
// test.
extern "C" int close(int fd)
{
    // Counted before the real close, so that a close is noted whatever its result.
    if (fd == closing::watched)
        ++closing::closes;
    // The raw system call is used because calling ::close here would come back to this same
    // function without end. It sets errno itself, so an ordinary failure passes through unchanged.
    const int result = static_cast<int>(::syscall(SYS_close, fd));
    // The descriptor has really been closed by now, and only the report is changed to failure.
    // That is how Linux behaves too: after a close that returns EIO the number is free and may
    // already belong to another open file, so trying again is wrong.
    if (fd == closing::failNext) {
        closing::failNext = -1;
        errno = EIO;
        return -1;
    }
    return result;
}

// Qt Test calls each private slot as a test, once for every row of the slot with the same name and
// _data at its end, if there is one. Columns are matched to QFETCH by name and type, so the two
// slots of a pair must change together. The helpers above the slots are plain private members,
// which keeps them from being run as tests. Files are made in a QTemporaryDir, which removes
// itself when the test returns.
class TestLogic : public QObject {
    Q_OBJECT

    std::string tempPath(const QTemporaryDir& dir, const char* name) { return dir.path().toStdString() + "/" + name; }
    // Writes straight over the path, without AtomicFileWriter, so that old contents do not depend
    // on the code being tested. The stream is a temporary: it truncates on opening and is flushed
    // and closed at the end of the statement, so the bytes are there when this returns.
    void write(const std::string& path, std::string_view bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

private slots:
    // A save whose new file fails to close fails, leaves the old file as it was and
    // closes that descriptor once: closing it again could close another thread's file.
    void atomicWriteClosesOnce()
    {
        // The test foretells the number of the descriptor the write will get. dup gives the lowest
        // free number and closing it frees that number again, so the next open receives it,
        // provided nothing else is opened in between.
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/doc.bas";
        std::ofstream(path) << "old";
        // The next descriptor the write opens is the lowest free one.
        const int next = ::dup(0);
        ::close(next);
        // Set after the probing descriptor was closed; set earlier, that close would use up the
        // one failure and add to the count.
        closing::watched = closing::failNext = next;
        closing::closes = 0;
        QVERIFY_THROWS_EXCEPTION(Failure, writeFileAtomically(path, "new bytes"));
        // Switched off before the file is read back, since reading may be given the same
        // descriptor number and its close would then be counted.
        closing::watched = closing::failNext = -1;
        // Zero would mean that the write had opened something else before its new file and the
        // foretold number was not met; two would be the double close.
        QCOMPARE(closing::closes, 1);
        QCOMPARE(readFileBytes(path), std::string("old"));
        // Hidden files are listed too, so that a leftover working file is found even if its name
        // begins with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.bas"});
    }

    // Written in steps, the new file replaces the old one only when committed; a writer
    // that ends before that leaves the old file alone and nothing beside it. Its checksum
    // is that of every byte written, in whatever pieces they came.
    void atomicWriterReplacesOnlyWhenCommitted()
    {
        QTemporaryDir dir;
        const std::string path = tempPath(dir, "doc.bas");
        write(path, "old");
        const QStringList alone{"doc.bas"};
        {
            // This block ends the writer's life without a commit, which is the case under test.
            // The checks after the block depend on the destructor having run.
            AtomicFileWriter writer(path);
            writer.write("new ");
            // 3 << 20 is 3,145,728 bytes, so with the four of "new " the size must come to
            // 3,145,732.
            writer.write(std::string(3 << 20, 'b'));
            QCOMPARE(writer.size(), std::uint64_t(4 + (3 << 20)));
            // The checksum is a running one: two writes must give what crc32c gives for both
            // pieces joined, starting from 0.
            QCOMPARE(writer.checksum(), crc32c(0, "new " + std::string(3 << 20, 'b')));
            writer.finish();
            QCOMPARE(readFileBytes(path), std::string("old"));
            // Two entries: doc.bas and the writer's new file, which stands in the same folder
            // until it is committed or dropped. Being in the same folder, it can take the old
            // file's place by a rename.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        QCOMPARE(readFileBytes(path), std::string("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);

        AtomicFileWriter writer(path);
        writer.write("new bytes");
        // finish() gives the identity of the new file while it still has its own name. The
        // comparison after commit() shows that the path then leads to that very file and not to a
        // copy of it.
        const FileIdentity written = writer.finish();
        writer.commit();
        QCOMPARE(readFileBytes(path), std::string("new bytes"));
        QVERIFY(fileIdentity(path) == written);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);
    }

    // What the editor knows of each interpreter, by its program's name: a table of
    // cases. Others are taken as any interpreter is.
    void knownInterpreters_data()
    {
        // The last four columns matter only for rows with a known name: the test returns early for
        // the others, whose values here are just fillers.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("known"); // empty: none
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("ownPrompt");
        QTest::addColumn<bool>("binds");
        QTest::addColumn<bool>("manual");
        QTest::newRow("yabasic") << "/usr/bin/yabasic" << "yabasic" << false << "" << true << true;
        QTest::newRow("bwbasic") << "/usr/bin/bwbasic" << "bwbasic" << true << "bwBASIC: " << false << false;
        QTest::newRow("a name alone") << "bwbasic" << "bwbasic" << true << "bwBASIC: " << false << false;
        QTest::newRow("vornicbasic") << "/opt/v/vornicbasic" << "" << false << "" << false << false;
        // The name must match as a whole, so yabasic2 is not yabasic. In the next row the path
        // ends in a slash, which leaves no file name after it to match.
        QTest::newRow("a name that only starts so") << "/usr/bin/yabasic2" << "" << false << "" << false << false;
        QTest::newRow("a folder of that name") << "/usr/bin/yabasic/" << "" << false << "" << false << false;
    }
    void knownInterpreters()
    {
        QFETCH(QString, path);
        QFETCH(QString, known);
        QFETCH(bool, numbered);
        QFETCH(QString, ownPrompt);
        QFETCH(bool, binds);
        QFETCH(bool, manual);
        const KnownInterpreter* found = recognisedInterpreter(path.toStdString());
        // An interpreter the table does not hold gives a null pointer, which is a normal answer
        // and not an error.
        QCOMPARE(found != nullptr, !known.isEmpty());
        if (!found)
            return;
        // Converted with its length given, so the test does not rely on a zero byte after the
        // text. The prompt below is treated the same way.
        QCOMPARE(QString::fromUtf8(found->name.data(), static_cast<qsizetype>(found->name.size())), known);
        QCOMPARE(found->lines == KnownInterpreter::Lines::Numbered, numbered);
        QCOMPARE(QString::fromUtf8(found->ownPrompt.data(), static_cast<qsizetype>(found->ownPrompt.size())), ownPrompt);
        QCOMPARE(found->binds, binds);
        // Only whether there is a manual is compared, not where it is, so a manual's place can
        // change without touching this table.
        QCOMPARE(!found->manual.empty(), manual);
        // Looked for in this order: yabasic first.
        QCOMPARE(std::string(::knownInterpreters().front().name), std::string("yabasic"));
    }

    // A manual's keywords are the words its reference sections are named by, each with
    // its section; an index's anchor and signs give none.
    void manualKeywordsAndSections()
    {
        // Each piece of this page is a case of its own. ref_r stands outside a refentry; eval$()
        // loses its sign and brackets; frnbf_ and frnfn_ share one section, and the "and" between
        // them is no keyword; &lt; holds no word; ref_x has no Name heading.
        const std::string html =
            "<a id=\"ref_r\"></a><h2>R</h2>"
            "<div class=\"refentry\"><a id=\"ref_repeat\"></a><h2>Name</h2><p>repeat &#8212; start a loop</p>"
            "<a href=\"#ref_until\">until</a></div>"
            "<div class=\"refentry\"><a id=\"ref_until\"></a><h2>Name</h2><p>until &#8212; end it</p></div>"
            "<div class=\"refentry\"><a id=\"ref_eval2\"></a><h2>Name</h2><p>eval$() &#8212; a string</p></div>"
            "<div class=\"refentry\"><a id=\"ref_frn\"></a><h2>Name</h2><p>frnbf_ and frnfn_ &#8212; short</p></div>"
            "<div class=\"refentry\"><a id=\"ref_lt\"></a><h2>Name</h2><p>&lt; &#8212; less than</p></div>"
            "<div class=\"refentry\"><a id=\"ref_colour\"></a><h2>Name</h2><p>print colour &#8212; see color</p></div>"
            "<div class=\"refentry\"><a id=\"ref_x\"></a><p>no name here</p></div>";
        const std::map<std::string, std::string> words = manualKeywords(html);
        // Keywords are stored in upper case, while the section names stay as they are in the page,
        // since they are used to look the section up again. "print colour" yields two words for
        // one section.
        const std::map<std::string, std::string> expected{{"REPEAT", "ref_repeat"}, {"UNTIL", "ref_until"},
                                                         {"EVAL", "ref_eval2"},     {"FRNBF_", "ref_frn"},
                                                         {"FRNFN_", "ref_frn"},     {"PRINT", "ref_colour"},
                                                         {"COLOUR", "ref_colour"}};
        QCOMPARE(words, expected);
        // The section starts at the div that encloses the anchor, not at the anchor itself, and
        // ends with that div's closing tag.
        const std::string_view section = manualSection(html, "ref_repeat");
        QVERIFY(section.starts_with("<div class=\"refentry\"><a id=\"ref_repeat\">"));
        QVERIFY(section.ends_with("</a></div>"));
        // The text searched for is the form of an anchor, not of a link. The section of repeat
        // holds a link to #ref_until, so searching for the name alone would find it even when the
        // section is cut at the right place.
        QVERIFY(section.find("ref_until\"></a>") == std::string_view::npos);
        QVERIFY(manualSection(html, "ref_nothing").empty());
    }

    // BASIC line numbers: the line that starts with one carries it; a numbered program
    // numbers most of its lines.
    void lineNumbers()
    {
        // Counted from 1, the lines are "10 PRINT", "  20 GOTO 10", an empty one, "30", "40REM",
        // "10 again", "' 50" and "3.5". CR LF, LF and a lone CR each end one line; a CR LF counted
        // as two would move the later answers down.
        const LineNumbers numbers("10 PRINT\r\n  20 GOTO 10\n\n30\r40REM\n10 again\n' 50\n3.5\n");
        QCOMPARE(numbers.lineOf(10), std::optional<long>(1));
        QCOMPARE(numbers.lineOf(20), std::optional<long>(2));
        QCOMPARE(numbers.lineOf(30), std::optional<long>(4));
        // No blank is needed between the number and what follows it, so 40REM carries 40.
        QCOMPARE(numbers.lineOf(40), std::optional<long>(5));
        QCOMPARE(numbers.lineOf(50), std::optional<long>());
        QCOMPARE(numbers.lineOf(3), std::optional<long>(8));
        // Six of the eight lines carry a number here. In the next text it is one of three, which
        // is not enough.
        QVERIFY(numbers.numbersMost());
        QVERIFY(!LineNumbers("print 1\nprint 2\n100 print 3\n").numbersMost());
        QVERIFY(!LineNumbers("").any());
    }

    // The editor's own reference, and the keywords coloured with an interpreter's words.
    void keywordReferenceAndCombinedWords()
    {
        // An entry is three fields parted by tabs: word, syntax, sentence. The comment line and
        // the line without tabs are passed over and do not spoil the rest. The first entry ends in
        // CR LF and the last has no line end, so both forms are read.
        const KeywordReference reference = KeywordReference::fromFileBytes(
            "# a comment\nLEFT\tLEFT$(text$, n)\tThe first n characters.\r\nbroken line\nSWAP\tSWAP a, b\tExchanges two values.");
        QCOMPARE(reference.size(), std::size_t(2));
        // The stored word is LEFT, yet left$ finds it: looking up ignores case and the sign at the
        // end. find() gives null for an unknown word, hence the check before the pointer is
        // followed.
        QVERIFY(reference.find("left$") && reference.find("left$")->syntax == "LEFT$(text$, n)");
        QVERIFY(reference.find("Swap") && reference.find("Swap")->sentence == "Exchanges two values.");
        QVERIFY(!reference.find("broken"));
        // Every word of the shipped keywords.txt has an entry.
        const KeywordReference shipped =
            KeywordReference::fromFileBytes(readFileBytes(TEMBRA_SOURCE_DIR "/resources/keyword_reference.txt"));
        // Read from the source tree, so a word added to keywords.txt without an entry in
        // keyword_reference.txt makes this test fail, with the word as its message.
        const KeywordList keywords = KeywordList::fromFileBytes(readFileBytes(TEMBRA_SOURCE_DIR "/resources/keywords.txt"));
        for (const std::string& word : keywords.entries())
            QVERIFY2(shipped.find(word), word.c_str());

        const KeywordList list = KeywordList::fromFileBytes("PRINT\nGOTO\n");
        // "print" is PRINT again when case is ignored, so it adds nothing: two words from the list
        // and REPEAT make three. Combining yields a new list and leaves the first one as it was,
        // which the check for REPEAT in the old list shows.
        const KeywordList combined = KeywordList::combined(list, {"REPEAT", "print"});
        QVERIFY(combined.contains("PRINT") && combined.contains("GOTO") && combined.contains("REPEAT"));
        QVERIFY(!list.contains("REPEAT"));
        QCOMPARE(combined.entries().size(), std::size_t(3));
    }

    // A commit that must not replace a file another program changed looks at the old file
    // as it replaces it: one replaced or written meanwhile stays, and the new file can
    // still be dropped; one removed meanwhile is written again; one left as it was is
    // replaced.
    void atomicWriterLooksAtTheOldFileAsItReplacesIt()
    {
        QTemporaryDir dir;
        const std::string path = tempPath(dir, "doc.bas");
        const QStringList alone{"doc.bas"};
        // Plays one save, with another program's act put between finish() and the commit. The
        // identity of the old file is taken before the writer starts, as an editor would note it
        // on loading. The writer is gone when the lambda has returned, so the caller's look at the
        // folder also covers its cleaning up.
        const auto commitAfter = [&](const std::function<void()>& meanwhile) {
            write(path, "old");
            const std::optional<FileIdentity> before = fileIdentity(path);
            AtomicFileWriter writer(path);
            writer.write("new bytes");
            writer.finish();
            // The act is a function returning nothing because QCOMPARE leaves a failing function
            // with a bare return. The outer lambda returns a pair and so holds no such check
            // itself.
            meanwhile();
            std::string lookedAt;
            // The callback is given the path at which the old file can be read at that moment,
            // which need not be the document's own path. True lets the replacement stand; false
            // keeps the old file at the document's path and makes commitIfUnchanged return false.
            const bool replaced = writer.commitIfUnchanged([&](const std::string& old) {
                lookedAt = readFileBytes(old);
                const std::optional<FileIdentity> now = fileIdentity(old);
                return !now || now == before;
            });
            return std::pair{replaced, lookedAt};
        };
        auto [replaced, lookedAt] = commitAfter([] {});
        QVERIFY(replaced);
        QCOMPARE(lookedAt, std::string("old"));
        QCOMPARE(readFileBytes(path), std::string("new bytes"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);

        // A rename puts a different file under the same path, so the identity differs although the
        // path does not.
        std::tie(replaced, lookedAt) = commitAfter([&] {
            write(path + ".other", "other program");
            QCOMPARE(::rename((path + ".other").c_str(), path.c_str()), 0);
        });
        QVERIFY(!replaced);
        // The callback saw the other program's text and not "old": the look is taken at the moment
        // of replacing and not from what was known before.
        QCOMPARE(lookedAt, std::string("other program"));
        QCOMPARE(readFileBytes(path), std::string("other program"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);

        // Appending keeps the same file and changes it from 3 bytes to 12, so an identity made of
        // the file alone, without its size or times, would miss this case.
        std::tie(replaced, lookedAt) = commitAfter([&] { std::ofstream(path, std::ios::app) << " and more"; });
        QVERIFY(!replaced);
        QCOMPARE(readFileBytes(path), std::string("old and more"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);

        // With the file gone there is nothing of another program's to lose, so the commit goes
        // through and the path exists again.
        std::tie(replaced, lookedAt) = commitAfter([&] { QCOMPARE(::unlink(path.c_str()), 0); });
        QVERIFY(replaced);
        QCOMPARE(readFileBytes(path), std::string("new bytes"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), alone);
    }

    // A large text goes through the writer's pipeline of pieces, straight to the disk
    // where the file system takes that: the file holds exactly the bytes, whatever their
    // length against the pieces and the disk's blocks, also after a first write that
    // leaves the file where no block starts, and on a file system in memory; the
    // checksum covers every byte, and the progress grows to the whole.
    void atomicWriterWritesLargeTextsExactly_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QByteArray>("before");
        constexpr qsizetype MiB = 1 << 20;
        // The lengths differ in what they leave over: 36 MiB + 4096 ends with one block, 36 MiB +
        // 1 with a single byte, and 37 MiB + 517 with less than a block. They are chosen against
        // the writer's piece size and its least length for the pipeline, so a change of either
        // there calls for other lengths here.
        const std::pair<const char*, qsizetype> lengths[] = {
            {"the least piped", 32 * MiB},
            {"whole pieces and a block", 36 * MiB + 4096},
            {"a byte past whole pieces", 36 * MiB + 1},
            {"no whole block at the end", 37 * MiB + 517},
            {"many pieces", 81 * MiB + 4097},
        };
        // Two places, five lengths and two beginnings make 20 rows. The beginning "new " is 4
        // bytes, so the large write after it starts at offset 4, where no disk block begins.
        for (const bool inMemory : {false, true})
            for (const auto& [name, length] : lengths)
                for (const QByteArray& before : {QByteArray(), QByteArray("new ")})
                    QTest::addRow("%s, %s%s", inMemory ? "in memory" : "on disk", name, before.isEmpty() ? "" : ", after a few bytes")
                        << inMemory << length << before;
    }
    void atomicWriterWritesLargeTextsExactly()
    {
        QFETCH(bool, inMemory);
        QFETCH(qsizetype, length);
        QFETCH(QByteArray, before);
        // QSKIP leaves out the current row alone; the rows on disk still run.
        if (inMemory && !QDir(QStringLiteral("/dev/shm")).exists())
            QSKIP("no file system in memory at /dev/shm");
        QTemporaryDir dir(inMemory ? QStringLiteral("/dev/shm/tembra-test-XXXXXX") : QDir::tempPath() + "/tembra-test-XXXXXX");
        QVERIFY(dir.isValid());
        const std::string path = tempPath(dir, "doc.bas");
        write(path, "old");
        // Every byte differs from its neighbours in a piece and from the same place in
        // the other pieces: a piece out of place or written twice shows.
        std::string bytes(static_cast<std::size_t>(length), '\0');
        // Seeded with the length, the generator gives the same bytes in every run, so a failing
        // row can be repeated.
        std::mt19937 random(static_cast<unsigned>(length));
        // The generator gives four bytes at a time. For a length that is no multiple of four, the
        // last step copies just what is left: one byte for 36 MiB + 1.
        for (std::size_t at = 0; at < bytes.size(); at += 4) {
            const std::uint32_t word = random();
            std::memcpy(bytes.data() + at, &word, std::min<std::size_t>(4, bytes.size() - at));
        }
        const std::string whole = before.toStdString() + bytes;

        std::vector<std::uint64_t> progress;
        AtomicFileWriter writer(path);
        if (!before.isEmpty())
            writer.write(before.toStdString());
        // The callback appends to a plain vector without a lock, so it relies on the writer
        // calling it from one thread at a time.
        writer.write(bytes, [&progress](std::uint64_t written) { progress.push_back(written); });
        QCOMPARE(writer.size(), std::uint64_t(whole.size()));
        QCOMPARE(writer.checksum(), crc32c(0, whole));
        // Equal neighbours are allowed, but a step back is not. Pieces reported in the order they
        // happened to finish would show here.
        QVERIFY(!progress.empty() && std::is_sorted(progress.begin(), progress.end()));
        // Progress counts everything the writer has taken and not just this call: after "new " the
        // last value is the length plus 4.
        QCOMPARE(progress.back(), std::uint64_t(whole.size()));
        const FileIdentity written = writer.finish();
        writer.commit();
        QCOMPARE(written.size, std::uint64_t(whole.size()));
        // QVERIFY with == and not QCOMPARE, so a difference does not put tens of megabytes of text
        // into the failure message.
        QVERIFY(readFileBytes(path) == whole);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.bas"});
    }

    // On a disk that takes direct writes, a large text does not go through the page
    // cache: it is not held in memory a second time, and the memory is not filled
    // (measured: freshly taken memory made most of a gigabyte's save on this machine).
    void atomicWriterWritesLargeTextsPastThePageCache()
    {
        QTemporaryDir dir(QDir::tempPath() + "/tembra-test-XXXXXX");
        struct statfs system {};
        // Asks which kind of file system holds the folder. The answer decides whether the rest of
        // the test means anything here, as a file system in memory keeps its files in the page
        // cache by nature.
        QVERIFY(::statfs(dir.path().toLocal8Bit().constData(), &system) == 0);
        constexpr long Ext4 = 0xEF53;
        constexpr long Xfs = 0x58465342;
        if (system.f_type != Ext4 && system.f_type != Xfs)
            QSKIP("the temporary folder is not on ext4 or XFS, which take direct writes");
        const std::string path = tempPath(dir, "doc.bas");
        // 36 MiB, above the 32 MiB that the rows of the test before name as the least to go
        // through the pipeline, and a whole number of 4096-byte blocks, so no odd tail is left to
        // be written another way.
        const std::string bytes(36 << 20, 'b');
        {
            // The writer is gone at the end of this block, before the cache is looked at, so
            // nothing it still held can count.
            AtomicFileWriter writer(path);
            writer.write(bytes);
            writer.finish();
            writer.commit();
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        // Mapping the file does not read it in. It just gives mincore an address range to ask
        // about, which is why the file must not be read or the mapping touched before that call.
        // The mapping keeps its own hold on the file, so the descriptor can be closed at once.
        void* mapped = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        QVERIFY(mapped != MAP_FAILED);
        // 36 MiB over 4096 gives 9,216 pages. mincore writes one byte for each page of the system,
        // so the vector is large enough where pages have 4096 bytes or more.
        const std::size_t pages = bytes.size() / 4096;
        std::vector<unsigned char> resident(pages);
        QCOMPARE(::mincore(mapped, bytes.size(), resident.data()), 0);
        // Only the lowest bit of each byte says whether the page is in memory; the other bits are
        // reserved and must be masked off.
        const auto cached = std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; });
        ::munmap(mapped, bytes.size());
        QCOMPARE(cached, 0);
        // The contents are compared last, since reading the file brings its pages into the cache
        // and would spoil the count above.
        QVERIFY(readFileBytes(path) == bytes);
    }

    // A large text whose writing fails half-way (the file may grow no further) fails the
    // writer at once, with the old file whole, and nothing is left beside it once the
    // writer goes.
    void atomicWriterFailsHalfwayThroughALargeText()
    {
        QTemporaryDir dir;
        const std::string path = tempPath(dir, "doc.bas");
        write(path, "old");
        // Lowers the size a file may grow to and puts the old state back when it goes out of
        // scope. The limit and the signal's handling belong to the whole process, so left in place
        // they would break later tests that write large files.
        struct Limit {
            rlimit before{};
            void (*signalBefore)(int) = nullptr;
            Limit()
            {
                ::getrlimit(RLIMIT_FSIZE, &before);
                // By default SIGXFSZ ends the process when a write passes the limit. With the
                // signal ignored, the write fails with EFBIG instead and the writer can report it.
                signalBefore = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = before;
                // 10 MiB, well inside the 32 MiB written below, so some of the text is on disk
                // when the failure comes. Only the soft limit is lowered; lowering the hard one
                // could not be undone without privileges.
                small.rlim_cur = 10 << 20;
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            // The limit is lifted before the signal's old handling returns, so at no point is the
            // low limit in force with a signal that kills.
            ~Limit()
            {
                ::setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, signalBefore);
            }
        };
        std::string failure;
        {
            AtomicFileWriter writer(path);
            // Declared after the writer and so destroyed before it: the limit is gone by the time
            // the writer removes its unfinished file.
            const Limit limit;
            try {
                // The failure must come out of write() itself. finish() is not called, so a writer
                // that held the error back until then would leave the message empty and fail the
                // next check.
                writer.write(std::string(32 << 20, 'x'));
            } catch (const Failure& error) {
                failure = error.what();
            }
        }
        // Just the part up to the system's reason is compared, as the wording of the reason
        // depends on the system and its language.
        QVERIFY2(failure.starts_with("Unable to write file \"" + path + "\": "), failure.c_str());
        QCOMPARE(readFileBytes(path), std::string("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.bas"});
    }

    // Checksums of parts put together, and checksums shared among threads, are those
    // of the whole, wherever the parts meet.
    void checksumsInPartsAndOnThreads()
    {
        std::mt19937 random(40);
        // 52,428,803 bytes: the three odd ones keep the length from being a multiple of a word or
        // of a block, so the leftover bytes are covered too.
        std::string bytes((50 << 20) + 3, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        const std::string_view all = bytes;
        // The cuts include both ends, where one part is empty and its checksum has to leave the
        // other unchanged. crc32cCombine takes the length of the second part as its last argument,
        // hence all.size() - cut.
        for (const std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(4095), all.size() / 2, all.size() - 1, all.size()})
            QCOMPARE(crc32cCombine(crc32c(0, all.substr(0, cut)), crc32c(0, all.substr(cut)), all.size() - cut), crc32c(0, all));
        // The lengths run from none, through 5 bytes shared among up to 7 threads, to one byte on
        // either side of round sizes, where the division into parts could lose or repeat a byte.
        for (const std::size_t length : {std::size_t(0), std::size_t(5), std::size_t(16 << 20) - 1, std::size_t(32 << 20),
                                         std::size_t(32 << 20) + 1, all.size()})
            for (const unsigned threads : {1u, 2u, 3u, 4u, 7u})
                QCOMPARE(crc32cOnThreads(all.substr(0, length), threads), crc32c(0, all.substr(0, length)));
    }

    // The start of a text that comes in pieces, handed on in whole lines from where the
    // part handed on before ends, up to a limit; a line that runs on too long ends it.
    void textComesInWholeLines_data()
    {
        // handedOn is an offset into the text where handing on resumes, limit is the offset it may
        // not pass, and longestRest is how long an unfinished line may grow before the reading is
        // given up.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("handedOn");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("longestRest");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("ended");
        QTest::newRow("the unfinished line waits") << QByteArray("ab\ncd\nef") << 0 << 100 << 10 << QByteArray("ab\ncd\n") << false;
        // Offset 4 is the d of "cd", so the first line handed on is the rest of a line already
        // begun.
        QTest::newRow("from the middle of a line") << QByteArray("ab\ncd\nef\n") << 4 << 100 << 10 << QByteArray("d\nef\n") << false;
        // The limit of 7 falls after the first c. The last line end before it is at 6, so "cc" is
        // left out whole. In the next row the limit is exactly that line end, and nothing is lost.
        QTest::newRow("cut at the limit") << QByteArray("aa\nbb\ncc\ndd\n") << 0 << 7 << 10 << QByteArray("aa\nbb\n") << true;
        QTest::newRow("limit at a line end") << QByteArray("aa\nbb\ncc\n") << 0 << 6 << 10 << QByteArray("aa\nbb\n") << true;
        // Twenty x are more than the 10 allowed, so the reading ends there and the short line
        // after them is not handed on either.
        QTest::newRow("a line too long") << QByteArray("a\n" + QByteArray(20, 'x') + "\nyy\n") << 0 << 100 << 10 << QByteArray("a\n") << true;
        QTest::newRow("carriage returns") << QByteArray("a\rb\r\nc") << 0 << 100 << 10 << QByteArray("a\rb\r\n") << false;
        // handedOn and limit are both 6: there is nothing more to give, and this counts as ended
        // from the start.
        QTest::newRow("handed on already") << QByteArray("aa\nbb\n") << 6 << 6 << 10 << QByteArray() << true;
    }

    void textComesInWholeLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, handedOn);
        QFETCH(int, limit);
        QFETCH(int, longestRest);
        QFETCH(QByteArray, expected);
        QFETCH(bool, ended);
        const std::string_view all(text.constData(), static_cast<std::size_t>(text.size()));
        // Pieces of one, two and three bytes put cuts inside lines and between a CR and its LF.
        // What is given in sum must not depend on where the cuts fall.
        for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(3), all.size()}) {
            // A fresh object for every piece size, since it remembers what it has given and
            // whether it has ended.
            WholeLines lines(handedOn, limit, longestRest);
            QByteArray given;
            for (std::size_t at = 0; at < all.size(); at += size) {
                // take() is told the offset of the piece in the whole text. substr shortens the
                // last piece by itself when fewer than size bytes are left.
                const std::string taken = lines.take(at, all.substr(at, size));
                QVERIFY(taken.empty() || taken.back() == '\n' || taken.back() == '\r');
                given += QByteArray::fromStdString(taken);
            }
            QCOMPARE(given, expected);
            // Feeding goes on after the end was reached, so this also shows that an ended object
            // stays ended and gives nothing more.
            QCOMPARE(lines.ended(), ended);
        }
    }

    // A program's terminal output as a transcript: the same whether it comes whole or a
    // byte at a time.
    void terminalTextBecomesTranscript_data()
    {
        // settled is the text of finished lines, with CR LF at each end whatever the program
        // wrote; pending is the line still open, which the program may yet overwrite.
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("settled");
        QTest::addColumn<QByteArray>("pending");
        QTest::newRow("lines") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n") << QByteArray();
        QTest::newRow("line feeds alone") << QByteArray("a\nb") << QByteArray("a\r\n") << QByteArray("b");
        QTest::newRow("a prompt waits") << QByteArray("Your name? ") << QByteArray() << QByteArray("Your name? ");
        QTest::newRow("colours") << QByteArray("\x1b[1;31mred\x1b[0m ok\r\n") << QByteArray("red ok\r\n") << QByteArray();
        QTest::newRow("progress") << QByteArray("10%\r20%\r100%\r\n") << QByteArray("100%\r\n") << QByteArray();
        // A carriage return moves the cursor without erasing: XY covers a and b, and cdef stays.
        QTest::newRow("shorter over longer") << QByteArray("abcdef\rXY\r\n") << QByteArray("XYcdef\r\n") << QByteArray();
        QTest::newRow("erased to the end") << QByteArray("abcdef\r\x1b[KXY\n") << QByteArray("XY\r\n") << QByteArray();
        // Erasing the whole line leaves the cursor where it is and the three columns as blanks, so
        // X at the first column is followed by two spaces.
        QTest::newRow("line erased, the cursor kept") << QByteArray("abc\x1b[2K\rX\n") << QByteArray("X  \r\n") << QByteArray();
        // Columns in the sequence count from 1, so 3G is the place of c.
        QTest::newRow("to a column") << QByteArray("abcdef\x1b[3GX\r\n") << QByteArray("abXdef\r\n") << QByteArray();
        // From column index 6 four back is 2, where X covers c. One forward skips d, and Y covers
        // e at index 4.
        QTest::newRow("back and forth") << QByteArray("abcdef\x1b[4DX\x1b[1CY\n") << QByteArray("abXdYf\r\n") << QByteArray();
        // Erasing to the start includes the cursor's own column: a, b and c go blank, then X is
        // written where c was.
        QTest::newRow("erased to the start") << QByteArray("abcdef\x1b[3G\x1b[1KX\n") << QByteArray("  Xdef\r\n") << QByteArray();
        QTest::newRow("erased, then written at its start") << QByteArray("abcdef\x1b[2K\rXY\n") << QByteArray("XY    \r\n")
                                                          << QByteArray();
        QTest::newRow("a shorter line shows blanks where the longer was")
            << QByteArray("abcdef\r\x1b[K\x1b[5Gx\n") << QByteArray("    x\r\n") << QByteArray();
        // Traced by index: 6G and 1K blank 0 to 5, 3G and 1K blank 0 to 2 again, and K cuts off
        // everything from 2 on. Z then stands at 2 and W at 7, with four blanks between them.
        QTest::newRow("erases one after another") << QByteArray("abcdefgh\x1b[6G\x1b[1K\x1b[3G\x1b[1K\x1b[KZ\x1b[8GW\n")
                                                  << QByteArray("  Z    W\r\n") << QByteArray();
        // Moving the cursor alone makes no blanks; they come about when something is written
        // beyond the old end, as in the two rows before.
        QTest::newRow("moving beyond the end writes nothing") << QByteArray("abc\x1b[5C\n") << QByteArray("abc\r\n")
                                                              << QByteArray();
        QTest::newRow("backspace") << QByteArray("abc\b\bX\n") << QByteArray("aXc\r\n") << QByteArray();
        // Lines already settled stay in the transcript when the program clears its screen.
        QTest::newRow("clear screen, home") << QByteArray("old\r\n\x1b[2J\x1b[Hnew\r\n") << QByteArray("old\r\nnew\r\n")
                                            << QByteArray();
        // A title may end with BEL or with ESC and a backslash, and both forms are dropped. Were
        // the second end not known, the rest of the output would be swallowed with the title.
        QTest::newRow("window title") << QByteArray("\x1b]0;title\x07text\x1b]2;t\x1b\\!\n") << QByteArray("text!\r\n")
                                      << QByteArray();
        QTest::newRow("character set, keypad") << QByteArray("\x1b(Bx\x1b=y\n") << QByteArray("xy\r\n") << QByteArray();
        // The length is given because the text holds a zero byte, at which QByteArray would
        // otherwise stop. The literal is split after \x07 because b is a hexadecimal digit and
        // would be read as part of the escape.
        QTest::newRow("bell and NUL") << QByteArray("a\x07" "b\0c\n", 6) << QByteArray("abc\r\n") << QByteArray();
        QTest::newRow("tab") << QByteArray("a\tb\n") << QByteArray("a\tb\r\n") << QByteArray();
        // One character takes one column whatever its number of bytes: x replaces two bytes, y
        // replaces three, and z stays. Overwriting byte by byte would leave broken UTF-8 behind.
        QTest::newRow("UTF-8 overwritten whole") << QByteArray("\xC3\xA9\xE6\xBC\xA2z\rxy\n") << QByteArray("xyz\r\n")
                                                 << QByteArray();
        QTest::newRow("UTF-8 over ASCII") << QByteArray("abc\r\xE6\xBC\xA2\n") << QByteArray("\xE6\xBC\xA2" "bc\r\n")
                                          << QByteArray();
        // A column no terminal has: as far as a long line goes, no further.
        const QByteArray widest = QByteArray(TerminalText::LongLine - 1, ' ');
        // The cursor stops at index LongLine: a, then LongLine - 1 blanks, then b. Without that
        // bound, a short sequence could make the program fill memory with blanks.
        QTest::newRow("to a column beyond any terminal") << QByteArray("a\x1b[99999999999999Gb\n") << "a" + widest + "b\r\n"
                                                         << QByteArray();
        // This number is the largest that 64 bits hold. Added to the cursor's column without a
        // bound, it would wrap round to a small column.
        QTest::newRow("forward beyond any terminal") << QByteArray("a\x1b[18446744073709551615Cb\n") << "a" + widest + "b\r\n"
                                                     << QByteArray();
        QTest::newRow("a sequence cut short by a line end") << QByteArray("a\x1b[3\nb\n") << QByteArray("a\r\nb\r\n")
                                                            << QByteArray();
        // 100 characters more than LongLine. The first LongLine + 1 settle as a line and 99 stay
        // pending; the return then goes to the start of the wrapped part, so Y covers the first of
        // the 99 and 98 are left.
        const QByteArray longLine(TerminalText::LongLine + 100, 'x');
        QTest::newRow("a long line wraps as it grows") << longLine + "\rY"
                                                       << QByteArray(TerminalText::LongLine + 1, 'x') + "\r\n"
                                                       << "Y" + QByteArray(98, 'x');
        // A line of exactly LongLine + 1 characters wraps when one more comes and not before.
        // Wrapping at once would put an empty line into the transcript here.
        QTest::newRow("a line that fills the width, then its end") << longLine.left(TerminalText::LongLine + 1) + "\r\n"
                                                                   << longLine.left(TerminalText::LongLine + 1) + "\r\n"
                                                                   << QByteArray();
        QTest::newRow("a long line whole, with its end") << longLine + "\n"
                                                         << longLine.left(TerminalText::LongLine + 1) + "\r\n" +
                                                                QByteArray(99, 'x') + "\r\n"
                                                         << QByteArray();
    }
    void terminalTextBecomesTranscript()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, settled);
        QFETCH(QByteArray, pending);
        TerminalText whole;
        std::string wholeSettled;
        // feed() appends to the string given to it, so the caller's string gathers the transcript
        // over several calls.
        whole.feed(output.toStdString(), wholeSettled);
        QCOMPARE(QByteArray::fromStdString(wholeSettled), settled);
        QCOMPARE(QByteArray::fromStdString(whole.pending()), pending);
        TerminalText bytewise;
        std::string bytewiseSettled;
        // One byte at a time cuts every escape sequence, every UTF-8 character and every CR LF, so
        // the object has to remember where it was inside each of them between calls.
        for (const char c : output)
            bytewise.feed(std::string_view(&c, 1), bytewiseSettled);
        QCOMPARE(QByteArray::fromStdString(bytewiseSettled), settled);
        QCOMPARE(QByteArray::fromStdString(bytewise.pending()), pending);
        // Fed a settled byte at a time, where the caller stops to show what came.
        TerminalText stepped;
        std::string steppedSettled;
        // With a third argument feed() may stop early, and it returns how many bytes it used; the
        // caller feeds the rest again. The loop ends only if each call uses at least one byte,
        // which is checked first.
        for (std::string_view rest(output.constData(), static_cast<std::size_t>(output.size())); !rest.empty();) {
            const std::size_t before = steppedSettled.size();
            const std::size_t taken = stepped.feed(rest, steppedSettled, 1);
            QVERIFY(taken > 0);
            // It may stop before the end only when it has settled something, so a caller that
            // shows what came has something new to show each time.
            QVERIFY(taken == rest.size() || steppedSettled.size() > before);
            rest.remove_prefix(taken);
        }
        QCOMPARE(QByteArray::fromStdString(steppedSettled), settled);
        QCOMPARE(QByteArray::fromStdString(stepped.pending()), pending);
        // The pending line settles as it shows.
        bytewise.settle(bytewiseSettled);
        // settle() moves the pending line to the transcript as it stands, without adding a line
        // end, and leaves nothing pending.
        QCOMPARE(QByteArray::fromStdString(bytewiseSettled), settled + pending);
        QVERIFY(bytewise.pending().empty());
    }

    // The places of the document that lines of a tool's output name.
    void errorPlacesInOutput_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<long>("place"); // 0: none
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("message");
        // The defaults fit the many rows that expect no message. The texts are written as UTF-8.
        const auto row = [](const char* name, const char* line, long place, bool warning = false, const char* message = "") {
            QTest::newRow(name) << QString::fromUtf8(line) << place << warning << QString::fromUtf8(message);
        };
        row("yabasic, the path", "---Error in /home/u/my work/game.bas, line 42:", 42);
        row("yabasic, the name", "---Error in game.bas, line 6: syntax", 6, false, "syntax");
        row("yabasic, after output", "a---Error in game.bas, line 3:", 3);
        row("yabasic warning", "---Warning in game.bas, line 7: unused", 7, true, "unused");
        row("yabasic fatal", "---Fatal in game.bas, line 2:", 2);
        row("yabasic, another file", "---Error in other.bas, line 3:", 0);
        // A full path must be the document's own: the same file name in another folder is another
        // file.
        row("yabasic, another folder", "---Error in /tmp/game.bas, line 3:", 0);
        row("FILE(N) error", "game.bas(12) error 9: type mismatch", 12, false, "error 9: type mismatch");
        row("FILE(N,C): warning", "/home/u/my work/game.bas(12,5): warning: odd", 12, true, "warning: odd");
        row("FILE:N:", "game.bas:6: syntax error", 6, false, "syntax error");
        row("FILE:N:C:", "game.bas:6:14: error: x", 6, false, "error: x");
        // A relative path counts when the document's path ends with it, folder included. The next
        // row has the right name in the wrong folder and gives nothing.
        row("relative path", "my work/game.bas:6: x", 6, false, "x");
        row("relative path elsewhere", "other/game.bas:6: x", 0);
        row("another file, then a line", "other.bas:6: error in line 6", 0);
        row("another file (N)", "lib.bas(2) error in line 2", 0);
        // Without a file name the whole line is the message. In the bwbasic row below, text
        // follows the number and a colon, and that text alone is the message.
        row("no file: error in line", "Syntax error in line 10", 10, false, "Syntax error in line 10");
        row("no file: ERROR at Line", "ERROR at Line 5", 5, false, "ERROR at Line 5");
        row("bwbasic: ERROR in line N: message", "ERROR in line 90: Divide by 0.", 90, false, "Divide by 0.");
        row("no file: warning", "Warning: line 8 is never reached", 8, true, "Warning: line 8 is never reached");
        row("no file: Line N:", "Line 12: Type mismatch", 12, false, "Line 12: Type mismatch");
        row("a program's own words", "line 12 of my poem", 0);
        row("a program's own words later", "the line 3 is ready", 0);
        row("inside a word", "online 5 errors", 0);
        row("line 0", "Error in line 0", 0);
        row("too large", "Error in line 99999999999999999999", 0);
        row("a message alone", "---Error: syntax error", 0);
        row("program text", "10 PRINT \"hello\"", 0);
    }
    void errorPlacesInOutput()
    {
        QFETCH(QString, line);
        QFETCH(long, place);
        QFETCH(bool, warning);
        QFETCH(QString, message);
        // The document is the same for each row, and its folder has a blank in its name, so a path
        // cannot be taken to end at the first blank.
        const std::optional<ErrorPlace> found = errorPlaceIn(line.toStdString(), "/home/u/my work/game.bas");
        QCOMPARE(found ? found->line : 0L, place);
        if (found) {
            QCOMPARE(found->warning, warning);
            QCOMPARE(QString::fromStdString(found->message), message);
        }
    }

    void errorMessagesAlone()
    {
        QCOMPARE(errorMessageIn("---Error: index 1 (=10) out of range"), std::optional<std::string>("index 1 (=10) out of range"));
        // Blanks and the line end after the message are cut off, and so is the mark with the kind
        // before it.
        QCOMPARE(errorMessageIn("---Warning: odd  \r\n"), std::optional<std::string>("odd"));
        QVERIFY(!errorMessageIn("   print x(10)"));
    }

    // Many edits of a text kept as TextEdits: made on the text, reversed back to it, and
    // read back from their bytes, with sides alike and not, empty sides, edits side by
    // side and far apart; bytes cut short give the edits wholly in them, and no edit cut.
    void manyEditsOfAText_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The positions count bytes in the text before any edit and rise from one edit to the
        // next, so an earlier edit does not shift the later ones.
        QTest::addColumn<QList<int>>("places");     // position and bytes removed, in pairs
        QTest::addColumn<QStringList>("inserted");  // one for each place
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("the same word") << QByteArray("PRINT a: PRINT b: PRINT c") << QList<int>{0, 5, 9, 5, 18, 5}
                                       << QStringList{"?", "?", "?"} << QByteArray("? a: ? b: ? c");
        // The four edits show a side that is empty after, one that grows from 1 byte to 2, one
        // that shrinks from 6 to 4, and one that is empty before.
        QTest::newRow("sides of every length") << QByteArray("  a\n\tb\n      c\nd") << QList<int>{0, 2, 4, 1, 7, 6, 15, 0}
                                               << QStringList{"", "  ", "    ", "  "} << QByteArray("a\n  b\n    c\n  d");
        // Each edit begins where the one before ends, and the last inserts at the very end of the
        // text. The last side is one character of two bytes, as lengths are in bytes.
        QTest::newRow("side by side, at both ends") << QByteArray("abc") << QList<int>{0, 1, 1, 1, 2, 1, 3, 0}
                                                    << QStringList{"x", "yy", "", "\xc3\xa9"} << QByteArray("xyy\xc3\xa9");
        QTest::newRow("insertions only") << QByteArray("ab") << QList<int>{0, 0, 1, 0, 2, 0}
                                         << QStringList{"<", "|", ">"} << QByteArray("<a|b>");
        // The gap of nearly 69,000 bytes needs more than 16 bits. The sides add 2, take 3 and add
        // 1, so the growth is 0 although the text differs.
        QTest::newRow("far apart") << QByteArray(70000, 'x') + "END" << QList<int>{1, 0, 69000, 3, 70000, 3}
                                   << QStringList{"\r\n", "", "STOP"} << QByteArray("x\r\n") + QByteArray(68999, 'x') + QByteArray(997, 'x') + "STOP";
    }
    void manyEditsOfAText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QList<int>, places);
        QFETCH(QStringList, inserted);
        QFETCH(QByteArray, expected);
        const std::string before = text.toStdString();
        std::vector<std::string> sides;
        for (const QString& side : inserted)
            sides.push_back(side.toStdString());
        TextEdits edits;
        // Starts with 0 because no bytes at all are a valid form too: no edits.
        std::vector<std::size_t> wholeAt{0}; // where the bytes of each whole edit end
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            const auto at = static_cast<std::size_t>(places[2 * i]);
            // add() is given the text it removes and not just a length; without it reversed()
            // could not bring that text back.
            edits.add(at, std::string_view(before).substr(at, static_cast<std::size_t>(places[2 * i + 1])), sides[i]);
            wholeAt.push_back(edits.encoded().size());
        }
        QCOMPARE(edits.count(), static_cast<std::size_t>(inserted.size()));
        QCOMPARE(edits.start(), static_cast<std::uint64_t>(places.front()));
        // The end is measured in the old text: the last position and what is removed there. In the
        // first row that is 18 + 5 = 23.
        QCOMPARE(edits.end(), static_cast<std::uint64_t>(places[places.size() - 2] + places.back()));
        const std::string after = edits.appliedTo(before);
        QCOMPARE(QByteArray::fromStdString(after), expected);
        // Both sizes are made signed before subtracting, since a shrinking text would wrap round
        // otherwise. The first row goes from 25 bytes to 13, which is -12.
        QCOMPARE(edits.growth(), static_cast<std::int64_t>(after.size()) - static_cast<std::int64_t>(before.size()));
        // The reversed edits are applied to the new text, so their positions have to be moved by
        // the growth of the edits before them.
        QCOMPARE(QByteArray::fromStdString(edits.reversed().appliedTo(after)), text);
        // Each edit read back as it went in.
        TextEdits::Reader reader = edits.reader();
        TextEdits::Edit edit{};
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            QVERIFY(reader.next(edit));
            QCOMPARE(edit.position, static_cast<std::uint64_t>(places[2 * i]));
            QCOMPARE(edit.removed.size(), static_cast<std::size_t>(places[2 * i + 1]));
            QCOMPARE(QString::fromStdString(std::string(edit.inserted)), inserted[i]);
        }
        // next() returns false both at a proper end and at an edit cut short. whole() tells the
        // two apart, which is why it is asked afterwards.
        QVERIFY(!reader.next(edit));
        QVERIFY(reader.whole());
        // From their bytes, the same edits.
        TextEdits decoded;
        QVERIFY(TextEdits::decode(edits.encoded(), decoded));
        QCOMPARE(QByteArray::fromStdString(decoded.appliedTo(before)), expected);
        QCOMPARE(decoded.count(), edits.count());
        // Cut short: the edits wholly in the bytes, or nothing when an edit is cut.
        const std::string& bytes = edits.encoded();
        // Tries each length below the full one. Decoding must succeed exactly where an edit ended,
        // and the index of that place in wholeAt is the number of edits before it.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            TextEdits shorter;
            const auto whole = std::find(wholeAt.begin(), wholeAt.end(), cut);
            QCOMPARE(TextEdits::decode(std::string_view(bytes).substr(0, cut), shorter), whole != wholeAt.end());
            if (whole != wholeAt.end())
                QCOMPARE(shorter.count(), static_cast<std::size_t>(whole - wholeAt.begin()));
        }
    }

    // Replace All by every kind of query; the text outside the first and last matches
    // stays as it is.
    void replacingText_data()
    {
        // The rows share the text "Let a = a$ + A + ab" and "PRINT A, a$ ' a\xc3\xa4", in which
        // the letter a stands alone, with a sign, in both cases and inside longer names.
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("options"); // c: match case, w: whole word, r: regular expression
        QTest::addColumn<QString>("expected"); // "!" and the error's start when the query is refused
        QTest::addColumn<int>("count");
        // A letter beyond ASCII goes on with a name: "a\xc3\xa4" is one.
        QTest::newRow("a name, any case") << "a" << "count" << "w"
                                          << "Let count = a$ + count + ab\nPRINT count, a$ ' a\xc3\xa4\n" << 3;
        QTest::newRow("a name, its case") << "a" << "n" << "cw" << "Let n = a$ + A + ab\nPRINT A, a$ ' a\xc3\xa4\n" << 1;
        // As a whole word a name takes its sign with it: A$ finds both a$ and leaves a alone, just
        // as a alone leaves a$ in the rows above.
        QTest::newRow("a name with its sign") << "A$" << "B$" << "w" << "Let a = B$ + A + ab\nPRINT A, B$ ' a\xc3\xa4\n" << 2;
        QTest::newRow("inside words") << "a" << "_" << "c" << "Let _ = _$ + A + _b\nPRINT A, _$ ' _\xc3\xa4\n" << 5;
        QTest::newRow("letters beyond ASCII, any case") << "\xc3\x84" << "ae" << "" << "Let a = a$ + A + ab\nPRINT A, a$ ' aae\n" << 1;
        QTest::newRow("a group") << "PRINT (\\w+)" << "SHOW \\1!" << "cr" << "Let a = a$ + A + ab\nSHOW A!, a$ ' a\xc3\xa4\n" << 1;
        QTest::newRow("each line's start") << "^(\\w+)" << "[\\1]" << "r" << "[Let] a = a$ + A + ab\n[PRINT] A, a$ ' a\xc3\xa4\n" << 2;
        // The replacement reads as two backslashes and then \\t, and becomes one backslash and a
        // tab: escapes in it are worked out for regular expressions.
        QTest::newRow("escapes") << "\\+ A" << "\\\\\\t" << "rc" << "Let a = a$ \\\t + ab\nPRINT A, a$ ' a\xc3\xa4\n" << 1;
        QTest::newRow("no match") << "zzz" << "y" << "" << "Let a = a$ + A + ab\nPRINT A, a$ ' a\xc3\xa4\n" << 0;
        QTest::newRow("nothing to find") << "" << "y" << "" << "!There is nothing to find" << 0;
        QTest::newRow("a broken expression") << "(a" << "y" << "r" << "!The regular expression is not valid" << 0;
    }
    void replacingText()
    {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, options);
        QFETCH(QString, expected);
        QFETCH(int, count);
        const std::string text = "Let a = a$ + A + ab\nPRINT A, a$ ' a\xc3\xa4\n";
        // A bad query is known as soon as the object is made, and error() then holds the message.
        // Construction itself does not throw.
        const TextReplacer replacer(ReplaceQuery{find.toStdString(), replacement.toStdString(), options.contains('c'),
                                                 options.contains('w'), options.contains('r')});
        if (expected.startsWith('!')) {
            QVERIFY2(QString::fromStdString(replacer.error()).startsWith(expected.mid(1)), replacer.error().c_str());
            // find() on a refused query gives nothing, so a caller that did not look at error()
            // changes no text.
            QVERIFY(!replacer.find(text, 0));
            return;
        }
        QVERIFY(replacer.error().empty());
        const TextReplacer::All all = replacer.replaceAll(text);
        QCOMPARE(static_cast<int>(all.count), count);
        QCOMPARE(all.edits.count(), all.count);
        // With no match the text itself is taken and the edits are not applied.
        const std::string result = count == 0 ? text : all.edits.appliedTo(text);
        QCOMPARE(QString::fromStdString(result), expected);
        // One at a time gives the same.
        std::string stepped = text;
        // Each search goes on after the replacement just written, so a replacement that holds the
        // text sought is not replaced again and the loop ends.
        std::size_t from = 0;
        int steps = 0;
        // The whole text is passed with an offset, not the part from there on. "^" and whole words
        // look at what stands before the offset, so "^" does not match in the middle of a line
        // where the last replacement ended.
        while (const auto match = replacer.find(stepped, from)) {
            stepped.replace(match->start, match->end - match->start, match->replacement);
            from = match->start + match->replacement.size();
            ++steps;
        }
        QCOMPARE(steps, count);
        QCOMPARE(QString::fromStdString(stepped), expected);
    }

    // Regular expressions on what a program may hold: a line of megabytes (one match of
    // it all, and a match every other byte), letters beyond ASCII in any case, bytes that
    // are not UTF-8, and an expression that backtracks without end, which fails with a
    // message and replaces nothing.
    void regularExpressionsOnAnyText()
    {
        // 4 MiB without a line end. A matcher that calls itself for every character would run out
        // of stack on it.
        const std::string line = std::string(2 << 20, 'a') + std::string(2 << 20, 'b');
        const auto replaceAll = [](const std::string& find, const std::string& by, const std::string& text) {
            const TextReplacer replacer(ReplaceQuery{find, by, false, false, true});
            const TextReplacer::All all = replacer.replaceAll(text);
            return std::make_tuple(all.count, all.edits.appliedTo(text), replacer.error());
        };
        // \0 stands for the whole match. Three lines give three matches, and "." does not go past
        // a line end.
        auto [count, text, error] = replaceAll("^.*$", "[\\0]", "x\n" + line + "\ny");
        QCOMPARE(count, std::size_t(3));
        QVERIFY(text == "[x]\n[" + line + "]\n[y]");
        std::tie(count, text, error) = replaceAll("b", "c", line);
        QCOMPARE(count, std::size_t(2 << 20));
        QVERIFY(text == std::string(2 << 20, 'a') + std::string(2 << 20, 'c'));
        // Case is ignored, so the pattern meets the capital letter first, and its group takes the
        // euro sign as one character of three bytes. The second match follows a stray \xff. The
        // third letter is followed by \xff, which is no character, so it is not matched and stays.
        std::tie(count, text, error) = replaceAll("\xc3\xa4(.)", "AE\\1", "\xc3\x84\xe2\x82\xac \xff\xc3\xa4" "b\xff \xc3\xa4\xff");
        QCOMPARE(count, std::size_t(2));
        QCOMPARE(QByteArray::fromStdString(text), QByteArray("AE\xe2\x82\xac \xff" "AEb\xff \xc3\xa4\xff"));
        // 5,000 letters can be split into a and aa in a vast number of ways, and with no b or c at
        // the end each one fails.
        std::tie(count, text, error) = replaceAll("(a|aa)*[bc]", "x", std::string(5000, 'a'));
        QCOMPARE(count, std::size_t(0));
        QVERIFY2(QString::fromStdString(error).startsWith("The regular expression needs more than a search may take"),
                 error.c_str());
    }

    // A search has a bound on all its work, not only a line's: an expression that tries
    // many ways on every line of a long program fails with a message, while plain ones
    // pass over the same program; a search told to stop stops, replacing nothing.
    void searchesHaveABoundAndStop()
    {
        std::string program;
        // Grows past 2 MiB with lines numbered 0, 10, 20 and so on. Each line is short, so a bound
        // for single lines would not be reached.
        for (int line = 0; program.size() < (2 << 20); ++line)
            program += std::to_string(line * 10) + " PRINT \"Hello\", name$, total: GOSUB 500\r\n";
        const auto replaceAll = [&program](const std::string& find, TextReplacer::Watch watch = {}) {
            TextReplacer replacer(ReplaceQuery{find, "x", false, false, true});
            // The watch has to be given before the search starts. The default one is empty, for
            // searches that nobody follows or stops.
            replacer.watch(watch);
            const TextReplacer::All all = replacer.replaceAll(program);
            return std::make_tuple(all.count, replacer.error(), replacer.wasStopped());
        };
        // (?!) fails at any place, so each way of sharing a line among the three groups is tried
        // before the line is given up. A single line costs little; the sum over the program goes
        // past the bound.
        auto [count, error, stopped] = replaceAll("^(.*)(.*)(.*)(?!)");
        QCOMPARE(count, std::size_t(0));
        QVERIFY2(error.starts_with("The regular expression needs more than a search may take on this text"), error.c_str());
        for (const char* plain : {"\\bprint\\b", "(\\w+)\\$", "^\\d+", "(.*)x", "GOSUB \\d+$"}) {
            std::tie(count, error, stopped) = replaceAll(plain);
            QVERIFY2(error.empty(), (plain + (": " + error)).c_str());
            // No line of the program holds an x, so "(.*)x" rightly finds nothing and still has to
            // look at every line to say so.
            QVERIFY(count > 0 || std::string_view(plain) == "(.*)x");
        }
        // Set before the search begins, so the result does not depend on how fast this machine is.
        // The search is given the addresses of both values, which therefore have to outlive it.
        std::atomic<bool> stop{true};
        std::atomic<std::size_t> done{0};
        std::tie(count, error, stopped) = replaceAll("\\bprint\\b", {&stop, &done});
        QCOMPARE(count, std::size_t(0));
        // Being stopped is told apart from failing: wasStopped() is true and error() stays empty,
        // so there is no message to show.
        QVERIFY(stopped);
        QVERIFY(error.empty());
        QVERIFY(done.load() < program.size());
    }

    void errorBoxText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString tail = QStringLiteral("\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.");
        QTest::newRow("full stop added") << "Invalid filename" << "Invalid filename." + tail;
        // One full stop ends the message, and one already there is not doubled. The next row shows
        // that an exclamation mark does not count as an ending.
        QTest::newRow("full stop kept") << "Disk full." << "Disk full." + tail;
        QTest::newRow("other ending gets one") << "Failed to execute x : 2!" << "Failed to execute x : 2!." + tail;
        QTest::newRow("empty message") << "" << "." + tail;
    }
    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(::errorBoxText(message.toStdString())), expected);
    }

    void colourInWords_data()
    {
        QTest::addColumn<int>("rgb");
        QTest::addColumn<QString>("expected");
        // The colours are written as 0xRRGGBB, and the text expected serves as the row's name too.
        // The rows hold neighbours on purpose, such as two greys that are both called light and
        // one that is dark.
        const std::pair<int, const char*> rows[] = {
            {0x000080, "dark blue, #000080"}, {0x0000FF, "blue, #0000FF"},     {0xFF0000, "red, #FF0000"},
            {0x008000, "dark green, #008000"}, {0x00FF00, "green, #00FF00"},  {0x000000, "black, #000000"},
            {0xFFFFFF, "white, #FFFFFF"},     {0x808080, "grey, #808080"},     {0xC0C0C0, "light grey, #C0C0C0"},
            {0xA0A0A4, "light grey, #A0A0A4"}, {0x800080, "purple, #800080"}, {0xFF00FF, "magenta, #FF00FF"},
            {0x8B4513, "brown, #8B4513"},     {0xFFA500, "orange, #FFA500"},   {0xFFFFE0, "light yellow, #FFFFE0"},
            {0xFFC0CB, "pink, #FFC0CB"},      {0x00FFFF, "cyan, #00FFFF"},     {0x808000, "olive, #808000"},
            {0x8A2BE2, "violet, #8A2BE2"},    {0x333333, "dark grey, #333333"},
        };
        for (const auto& [rgb, expected] : rows)
            QTest::newRow(expected) << rgb << QString::fromLatin1(expected);
    }
    void colourInWords()
    {
        QFETCH(int, rgb);
        QFETCH(QString, expected);
        // Splits the number into red, green and blue: 0x8B4513 gives 139, 69 and 19.
        QCOMPARE(QString::fromStdString(::colourInWords(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)), expected);
    }

    void roundsHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<long>("expected");
        // A half goes to the even neighbour: 774.5 down to 774, 775.5 up to 776. Adding a half and
        // cutting off would give 775 for the first, and the window placed with it would be off by
        // one.
        QTest::newRow("774.5") << 774.5 << 774L;
        QTest::newRow("775.5") << 775.5 << 776L;
        QTest::newRow("505") << 505.0 << 505L;
        QTest::newRow("0.5") << 0.5 << 0L;
        QTest::newRow("1.5") << 1.5 << 2L;
        QTest::newRow("-0.5") << -0.5 << 0L;
        // Below zero the rule is the same: -1.5 goes to -2 and -0.5 to 0.
        QTest::newRow("-1.5") << -1.5 << -2L;
        QTest::newRow("2.4999") << 2.4999 << 2L;
        QTest::newRow("2.5001") << 2.5001 << 3L;
    }
    void roundsHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(long, expected);
        QCOMPARE(roundHalfToEven(value), expected);
    }

    void secondaryWindowLandsOnMainWindowCentre()
    {
        // The origin is the centre of the main window: 370 + 809 / 2 = 774.5, which goes to 774,
        // and 194 + 622 / 2 = 505.
        const WindowOrigin design = secondaryWindowOrigin(370, 194, 809, 622);
        QCOMPARE(design.left, 774L);
        QCOMPARE(design.top, 505L);
        const WindowOrigin odd = secondaryWindowOrigin(0, 0, 3, 5); // 1.5 -> 2, 2.5 -> 2
        QCOMPARE(odd.left, 2L);
        QCOMPARE(odd.top, 2L);
    }

    // A window stays at its design place when that fits the free part of the screen;
    // otherwise it is moved in, and made smaller only where it is larger than that part.
    void windowsFitTheFreeArea_data()
    {
        QTest::addColumn<WindowRect>("window");
        QTest::addColumn<WindowRect>("area");
        QTest::addColumn<WindowRect>("expected");
        const WindowRect design{370, 194, 809, 622 + 30}; // the main window, title bar counted
        QTest::newRow("1920x1080: stays") << design << WindowRect{0, 0, 1920, 1080} << design;
        QTest::newRow("1280x1024: stays") << design << WindowRect{0, 0, 1280, 1024} << design;
        // The window is 652 high with its title bar, so its top can be at most 800 - 652 = 148.
        // Its left edge stays, as each direction is fitted by itself.
        QTest::newRow("1280x800: up") << design << WindowRect{0, 0, 1280, 800} << WindowRect{370, 148, 809, 652};
        // Both directions are too small here: 1024 - 809 = 215 and 768 - 652 = 116.
        QTest::newRow("1024x768: left and up") << design << WindowRect{0, 0, 1024, 768} << WindowRect{215, 116, 809, 652};
        QTest::newRow("panels above and left") << WindowRect{10, 5, 400, 300} << WindowRect{64, 27, 1216, 773}
                                               << WindowRect{64, 27, 400, 300};
        QTest::newRow("800x600: shrunk") << design << WindowRect{0, 0, 800, 600} << WindowRect{0, 0, 800, 600};
        // The height is cut from 900 to 800 and the top goes to 0, while left and width stay as
        // they were.
        QTest::newRow("too tall only") << WindowRect{100, 100, 300, 900} << WindowRect{0, 0, 1280, 800}
                                       << WindowRect{100, 0, 300, 800};
        // The area does not begin at 0: it runs from 1920 to 3200, and a window from 2000 to 2800
        // is inside. Code that took the area's width for its right edge would move this window.
        QTest::newRow("second screen, fits") << WindowRect{2000, 100, 800, 600} << WindowRect{1920, 0, 1280, 1024}
                                             << WindowRect{2000, 100, 800, 600};
        // From 2600 the window would reach 3400, so its left edge goes to 3200 - 800 = 2400.
        QTest::newRow("second screen, off its right") << WindowRect{2600, 100, 800, 600} << WindowRect{1920, 0, 1280, 1024}
                                                      << WindowRect{2400, 100, 800, 600};
    }
    void windowsFitTheFreeArea()
    {
        QFETCH(WindowRect, window);
        QFETCH(WindowRect, area);
        QFETCH(WindowRect, expected);
        QCOMPARE(fitIntoArea(window, area), expected);
    }

    void commandLines_data()
    {
        using Arguments = std::vector<std::string>;
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<Arguments>("rest");
        QTest::addColumn<std::string>("unknown");
        QTest::newRow("nothing") << Arguments{} << false << false << Arguments{} << std::string();
        QTest::newRow("document") << Arguments{"a.bas"} << false << false << Arguments{"a.bas"} << std::string();
        QTest::newRow("--help") << Arguments{"--help"} << true << false << Arguments{} << std::string();
        QTest::newRow("-h") << Arguments{"-h"} << true << false << Arguments{} << std::string();
        QTest::newRow("--version") << Arguments{"--version"} << false << true << Arguments{} << std::string();
        // The first "--" ends the options and is itself dropped; what follows is a name even if it
        // looks like an option.
        QTest::newRow("-- then an option's name") << Arguments{"--", "--version"} << false << false << Arguments{"--version"} << std::string();
        QTest::newRow("-- then a dash") << Arguments{"--", "-x.bas"} << false << false << Arguments{"-x.bas"} << std::string();
        // Options are read up to the first name, so --help after the document is handed on as one
        // more argument.
        QTest::newRow("option after the document") << Arguments{"a.bas", "--help"} << false << false
                                                   << Arguments{"a.bas", "--help"} << std::string();
        // A name that begins with a dash but is no option's: the document, as it always was.
        QTest::newRow("-x.bas is a name") << Arguments{"-x.bas"} << false << false << Arguments{"-x.bas"} << std::string();
        QTest::newRow("--- is a name") << Arguments{"---"} << false << false << Arguments{"---"} << std::string();
        QTest::newRow("- is a name") << Arguments{"-"} << false << false << Arguments{"-"} << std::string();
        // Qt's own options are Qt's.
        QTest::newRow("Qt's options") << Arguments{"-style", "fusion", "--platform=xcb", "-reverse", "a.bas"} << false << false
                                      << Arguments{"a.bas"} << std::string();
        // What looks like an option and is none.
        QTest::newRow("--foo") << Arguments{"--foo", "a.bas"} << false << false << Arguments{} << std::string("--foo");
        // A dash with a single letter looks like an option, so it is refused unless known. With an
        // unknown option no arguments are handed on, as the --foo row above shows by losing a.bas.
        QTest::newRow("-v") << Arguments{"-v"} << false << false << Arguments{} << std::string("-v");
        QTest::newRow("--foo=1") << Arguments{"--foo=1"} << false << false << Arguments{} << std::string("--foo=1");
        QTest::newRow("-- then -v") << Arguments{"--", "-v"} << false << false << Arguments{"-v"} << std::string();
    }
    void commandLines()
    {
        using Arguments = std::vector<std::string>;
        QFETCH(Arguments, arguments);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(Arguments, rest);
        QFETCH(std::string, unknown);
        const CommandLine line = readCommandLine(arguments);
        QCOMPARE(line.help, help);
        QCOMPARE(line.version, version);
        QCOMPARE(line.arguments, rest);
        QCOMPARE(line.unknownOption, unknown);
    }

    void documentPathsFromWhereTheProgramStarted()
    {
        QCOMPARE(absoluteDocumentPath("data/t1.bas", "/home/u/work"), std::string("/home/u/work/data/t1.bas"));
        // A folder that already ends in a slash gets no second one. The last line shows the same
        // for a folder other than the root.
        QCOMPARE(absoluteDocumentPath("t1.bas", "/"), std::string("/t1.bas"));
        QCOMPARE(absoluteDocumentPath("/abs/t1.bas", "/home/u"), std::string("/abs/t1.bas"));
        // No name stays no name; joined to the folder it would become the folder's own path and
        // look like a document.
        QCOMPARE(absoluteDocumentPath("", "/home/u"), std::string());
        QCOMPARE(absoluteDocumentPath("-x.bas", "/home/u/"), std::string("/home/u/-x.bas"));
    }

    // The recent files as their file keeps them: read, changed and written back.
    void recentFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("steps"); // "+path" adds, "-path" takes off
        // One entry for each step, "1" or "0", so it must be as long as steps.
        QTest::addColumn<QStringList>("changed"); // whether each step changed the list
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("a new one goes first") << QByteArray("/a.bas\n/b.bas\n") << QStringList{"+/c.bas"} << QStringList{"1"}
                                             << QByteArray("/c.bas\n/a.bas\n/b.bas\n");
        QTest::newRow("one there moves up") << QByteArray("/a.bas\n/b.bas\n/c.bas\n") << QStringList{"+/c.bas"} << QStringList{"1"}
                                           << QByteArray("/c.bas\n/a.bas\n/b.bas\n");
        // Adding the path that is already first reports no change, so a caller can tell that there
        // is nothing to write.
        QTest::newRow("the first again changes nothing") << QByteArray("/a.bas\n/b.bas\n") << QStringList{"+/a.bas"} << QStringList{"0"}
                                                        << QByteArray("/a.bas\n/b.bas\n");
        QTest::newRow("the eleventh drops the oldest")
            << QByteArray("/1\n/2\n/3\n/4\n/5\n/6\n/7\n/8\n/9\n/10\n") << QStringList{"+/11"} << QStringList{"1"}
            << QByteArray("/11\n/1\n/2\n/3\n/4\n/5\n/6\n/7\n/8\n/9\n");
        // A CR, an LF and the two together each end a line. After the empty line, the relative
        // path and the second /a are left out, /a to /j make ten, and /k is one too many.
        QTest::newRow("any line end; repeats, blanks, relative paths and more than ten left out")
            << QByteArray("/a\r\n\r\n/b\rrel.bas\n/a\n/c\n/d\n/e\n/f\n/g\n/h\n/i\n/j\n/k") << QStringList{} << QStringList{}
            << QByteArray("/a\n/b\n/c\n/d\n/e\n/f\n/g\n/h\n/i\n/j\n");
        QTest::newRow("taken off, and again") << QByteArray("/a.bas\n/b.bas\n") << QStringList{"-/a.bas", "-/a.bas"} << QStringList{"1", "0"}
                                             << QByteArray("/b.bas\n");
        // The file holds one path on a line, so a path with a line end in it would read back as
        // two. Such a path is refused when added, not changed.
        QTest::newRow("a path with a line end, a relative one, a bare slash are not kept")
            << QByteArray("/a\n") << QStringList{"+/x\ny.bas", "+x.bas", "+/"} << QStringList{"0", "0", "0"} << QByteArray("/a\n");
        QTest::newRow("spaces and bytes beyond ASCII stay as they are")
            << QByteArray() << QStringList{"+/home/ann/Gr\u00f6\u00dfe Liste/a b.bas"} << QStringList{"1"}
            << QByteArray("/home/ann/Gr\xC3\xB6\xC3\x9F" "e Liste/a b.bas\n");
    }
    void recentFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, changed);
        QFETCH(QByteArray, written);
        RecentFiles files = RecentFiles::fromFileBytes(std::string_view(file.constData(), file.size()));
        QStringList said;
        for (const QString& step : steps) {
            const std::string path = step.mid(1).toStdString();
            // add() and remove() return whether the list changed; QString::number turns that into
            // the "1" or "0" of the table.
            said << QString::number(step.startsWith('+') ? files.add(path) : files.remove(path));
        }
        QCOMPARE(said, changed);
        QCOMPARE(QByteArray::fromStdString(files.fileBytes()), written);
        QVERIFY(files.paths().size() <= RecentFiles::Kept);
        // What is written reads back the same.
        QCOMPARE(RecentFiles::fromFileBytes(files.fileBytes()).paths(), files.paths());
    }

    void statusLineText()
    {
        QCOMPARE(::statusLineText(12, 5, "/work/demo.bas"), std::string("Line: 12 Column: 5 File: /work/demo.bas"));
        // Without a document the label and the blank after it stay.
        QCOMPARE(::statusLineText(1, 1, ""), std::string("Line: 1 Column: 1 File: "));
        QCOMPARE(::statusLineText(100000, 1025, "/a b/\xC3\xA9.bas"), std::string("Line: 100000 Column: 1025 File: /a b/\xC3\xA9.bas"));
    }

    void directoryParts()
    {
        // The folder part keeps its last slash, so a file name can be put straight behind it. A
        // name without a slash gives an empty part, not "./".
        QCOMPARE(directoryPart("/a/b/c.bas"), std::string("/a/b/"));
        QCOMPARE(directoryPart("/c.bas"), std::string("/"));
        QCOMPARE(directoryPart("c.bas"), std::string());
        QCOMPARE(withTrailingDelimiter("/a"), std::string("/a/"));
        QCOMPARE(withTrailingDelimiter("/a/"), std::string("/a/"));
    }

    void configDirectoryFollowsXdg()
    {
        // The environment belongs to the whole process, so both values are kept here and put back
        // at the end for the tests that run later.
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/ann");
        qputenv("XDG_CONFIG_HOME", "/cfg");
        QCOMPARE(configDirectory("TembraBASIC-Editor"), std::string("/cfg/TembraBASIC-Editor/"));
        // The XDG rules allow absolute paths only, so a relative value is treated as if it were
        // not set, and the folder falls back to .config under HOME.
        qputenv("XDG_CONFIG_HOME", "relative/ignored");
        QCOMPARE(configDirectory("TembraBASIC-Editor"), std::string("/home/ann/.config/TembraBASIC-Editor/"));
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(configDirectory("TembraBASIC-Editor"), std::string("/home/ann/.config/TembraBASIC-Editor/"));
        QCOMPARE(homeDirectory(), std::string("/home/ann/"));
        qputenv("HOME", oldHome);
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing. Only the null case is restored by unsetting.
        if (oldXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldXdg);
    }

    void readsFilesByteForByte()
    {
        QTemporaryDir dir;
        const std::string path = tempPath(dir, "doc.bas");
        // Holds every kind of line end, a zero byte and bytes that are not valid UTF-8, which a
        // reader in text mode or one that stops at zero would change.
        const char raw[] = "10 PRINT \"a\"\r\n20 x\0y\r30 \xFF\xFE\n\n";
        // The length is taken from the array, less the zero that ends the literal; building the
        // string without it would stop at the zero byte inside.
        const std::string bytes(raw, sizeof raw - 1);
        write(path, bytes);
        QCOMPARE(readFileBytes(path), bytes);
        write(path, "");
        QCOMPARE(readFileBytes(path), std::string());
    }

    void refusesWhatIsNoRegularFile()
    {
        QTemporaryDir dir;
        const std::string fifo = tempPath(dir, "pipe");
        // Opening a pipe for reading waits until someone opens it for writing. A reader that did
        // not guard against that would hang here rather than fail.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        const struct {
            std::string path;
        } cases[] = {{tempPath(dir, "missing.bas")}, {dir.path().toStdString()}, {fifo}};
        for (const auto& c : cases) {
            try {
                readFileBytes(c.path);
                QFAIL(("no failure for " + c.path).c_str());
            } catch (const Failure& failure) {
                // The three kinds of failure give the same message, with the path as it was passed
                // in.
                QCOMPARE(std::string(failure.what()), "Unable to open file \"" + c.path + "\"");
            }
        }
        // isExistingFile says yes to the pipe: it asks for something there that is no folder,
        // which is less than readFileBytes asks for.
        QVERIFY(isExistingFile(fifo));
        QVERIFY(!isExistingFile(dir.path().toStdString()));
        QVERIFY(isExistingDirectory(dir.path().toStdString()));
    }

    void findsToolsWithAndWithoutExe()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        QCOMPARE(findToolFile(folder, InterpreterFileName), std::string());
        write(folder + "vornicbasic", "#!/bin/sh\n");
        QCOMPARE(findToolFile(folder, InterpreterFileName), std::string("vornicbasic"));
        // With both present, the name with .exe is preferred. The file is empty, so its contents
        // do not matter for finding it.
        write(folder + "vornicbasic.exe", "");
        QCOMPARE(findToolFile(folder, InterpreterFileName), std::string("vornicbasic.exe"));
        // A folder with the tool's name is passed over, and the result is the same empty string as
        // when nothing is there.
        QVERIFY(::mkdir((folder + "binder.exe").c_str(), 0700) == 0);
        QCOMPARE(findToolFile(folder, BinderFileName), std::string());
    }

    void keywordFileLines()
    {
        // Seven lines: CR LF, LF and a lone CR each end one, and the last has no end at all.
        const KeywordList list = KeywordList::fromFileBytes("PRINT\r\nGOTO\nIF\rprint\nLEFT$\n\nTHEN");
        QVERIFY(list.contains("PRINT"));
        QVERIFY(list.contains("GOTO"));
        QVERIFY(list.contains("IF"));
        QVERIFY(list.contains("THEN"));
        // LEFT$ is kept among the entries, as the list below shows, and yet contains() says no to
        // it. contains() also minds case, so print is not found although PRINT is.
        QVERIFY(!list.contains("LEFT$"));
        QVERIFY(!list.contains("print"));
        // print is a duplicate of PRINT ignoring case: dropped, and the first one stays.
        QCOMPARE(list.entries(), (std::vector<std::string>{"", "GOTO", "IF", "LEFT$", "PRINT", "THEN"}));
        // When the small form comes first it is the one kept, and asking for the capitals then
        // fails.
        QVERIFY(!KeywordList::fromFileBytes("print\nPRINT\n").contains("PRINT"));
        QVERIFY(KeywordList::fromFileBytes("").entries().empty());
        QCOMPARE(KeywordList::fromFileBytes("A\n\rB").entries().size(), std::size_t(3)); // LF CR: two line ends
    }

    void keywordFileOrderDoesNotMatter()
    {
        // 20,000 entries, with a twin differing in case for every tenth: in ascending,
        // descending and shuffled order the list is the same, and of two twins the one
        // that comes first in the file is kept.
        std::vector<std::string> lines;
        // Starting at 100000 keeps the numbers at six digits, so sorting them as text gives the
        // same order as sorting by value, and entry i carries the number 100000 + i. With the
        // 2,000 twins the file has 22,000 lines.
        for (int i = 0; i < 20000; ++i) {
            lines.push_back("KW" + std::to_string(100000 + i));
            if (i % 10 == 0)
                lines.push_back("kw" + std::to_string(100000 + i));
        }
        const auto build = [](const std::vector<std::string>& ordered) {
            std::string file;
            for (const std::string& line : ordered)
                file += line + "\n";
            return KeywordList::fromFileBytes(file);
        };
        const KeywordList ascending = build(lines);
        QCOMPARE(ascending.entries().size(), std::size_t(20000));
        QVERIFY(ascending.contains("KW100010"));

        std::vector<std::string> descending(lines.rbegin(), lines.rend());
        const KeywordList fromDescending = build(descending);
        QCOMPARE(fromDescending.entries().size(), std::size_t(20000));
        // Entry 10 is number 100010, a multiple of ten, which is one that has a twin. Number
        // 100011 has none and is found in capitals in this order too.
        QCOMPARE(fromDescending.entries()[10], std::string("kw100010")); // the lower-case twin came first
        QVERIFY(!fromDescending.contains("KW100010"));
        QVERIFY(fromDescending.contains("KW100011"));

        std::vector<std::string> shuffled = lines;
        // A fixed seed repeats the same order with the same library, but std::shuffle may differ
        // between libraries. That is why what to expect is worked out from the shuffled lines and
        // not written down.
        std::mt19937 random(7);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        // emplace leaves a number that is already there as it was, so the map keeps the line that
        // came first.
        std::map<std::string, std::string> firstTwin; // by number: the line that came first
        for (const std::string& line : shuffled)
            firstTwin.emplace(line.substr(2), line);
        const KeywordList fromShuffled = build(shuffled);
        QCOMPARE(fromShuffled.entries().size(), std::size_t(20000));
        for (std::size_t i = 0; i < fromShuffled.entries().size(); ++i) {
            const std::string& entry = fromShuffled.entries()[i];
            // The two letters at the start are cut off for comparing, because which twin was kept
            // may differ between the two orders while the numbers may not.
            QCOMPARE(entry.substr(2), ascending.entries()[i].substr(2));
            QCOMPARE(entry, firstTwin[entry.substr(2)]);
        }
    }

    void lineMarksFollowTheLines()
    {
        using M = LineMarks;
        LineMarks marks;
        // Lines count from 0, and both ends of the range belong to it.
        marks.set(2, 3, M::Modified | M::Edited);
        marks.set(7, 7, M::Saved);
        // The first argument is the line after which the new ones come. That line keeps its own
        // marks, and the new lines begin without any.
        marks.linesInserted(2, 2); // after line 2: line 3 -> 5, line 7 -> 9
        QCOMPARE(marks.flags(2), std::uint8_t(M::Modified | M::Edited));
        QCOMPARE(marks.flags(3), std::uint8_t(0));
        QCOMPARE(marks.flags(5), std::uint8_t(M::Modified | M::Edited));
        QCOMPARE(marks.flags(9), std::uint8_t(M::Saved));
        marks.linesJoined(4, 5); // lines 5..9 join line 4
        QCOMPARE(marks.flags(4), std::uint8_t(M::Modified | M::Edited)); // modified wins over saved
        QCOMPARE(marks.flags(5), std::uint8_t(0));
        // Turns Modified into Saved and leaves Edited alone.
        marks.markSaved();
        QCOMPARE(marks.flags(2), std::uint8_t(M::Saved | M::Edited));
        // Setting Modified takes Saved away in the same step, while Edited, which is not named
        // here, stays.
        marks.set(2, 2, M::Modified);
        QCOMPARE(marks.flags(2), std::uint8_t(M::Modified | M::Edited));
        marks.clearAll(M::Edited);
        QCOMPARE(marks.linesWith(M::Edited), std::vector<long>{});
        QCOMPARE(marks.linesWith(M::Saved), std::vector<long>{4});
        // -1 stands for before the first line, so every mark moves down by one: 2 to 3 and 4 to 5.
        marks.linesInserted(-1, 1); // a line before the first one
        QCOMPARE(marks.linesWith(M::Modified), std::vector<long>{3});
        QCOMPARE(marks.range(0, 4).size(), std::size_t(1));
        marks.clear(3, M::Modified);
        QCOMPARE(marks.flags(3), std::uint8_t(0));
    }

    void smartTabColumns_data()
    {
        QTest::addColumn<QByteArray>("lineAbove");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("expected"); // -1: the line does not reach beyond the caret
        QTest::newRow("to the first word") << QByteArray("    abc   def") << 0 << 4;
        QTest::newRow("to the second word") << QByteArray("    abc   def") << 4 << 10;
        // No further word begins after column 10, but the line reaches to 13, so the next tab stop
        // is taken: 16 with a tab width of 8.
        QTest::newRow("past the last word: tab stop") << QByteArray("    abc   def") << 10 << 16;
        QTest::newRow("line too short") << QByteArray("ab") << 2 << -1;
        // The tab fills columns 0 to 7, so from a caret at 3 the next word begins at 8. Counting
        // bytes would put it at 1.
        QTest::newRow("inside a tab") << QByteArray("\tX") << 3 << 8;
        // Two letters of two bytes each and a blank take three columns, so x is at 3 and not at 5.
        QTest::newRow("non-ASCII counts one column") << QByteArray("\xC3\xA9\xC3\xA9 x") << 0 << 3;
    }
    void smartTabColumns()
    {
        QFETCH(QByteArray, lineAbove);
        QFETCH(int, caret);
        QFETCH(int, expected);
        const auto column = smartTabColumn(std::string_view(lineAbove.constData(), lineAbove.size()), caret, 8);
        // No column is shown as -1, which cannot be mistaken for a real one.
        QCOMPARE(column ? int(*column) : -1, expected);
    }

    void bracketPartners()
    {
        const std::string_view text = "a(b[c]{d}(e))f";
        // The bracket at 1 closes at 12. The pair at 9 and 11 lies inside it, so the first closing
        // bracket met is not the partner.
        QCOMPARE(matchingBracket(text, 1, 100), std::optional<std::size_t>(12));
        QCOMPARE(matchingBracket(text, 12, 100), std::optional<std::size_t>(1));
        QCOMPARE(matchingBracket(text, 3, 100), std::optional<std::size_t>(5));
        QCOMPARE(matchingBracket(text, 0, 100), std::optional<std::size_t>());
        // The partner is 11 characters away and the limit is 5. The limit keeps the search short
        // in a long text, and the answer is then the same as for no partner.
        QCOMPARE(matchingBracket(text, 1, 5), std::optional<std::size_t>()); // beyond the limit
        QCOMPARE(matchingBracket("((", 0, 100), std::optional<std::size_t>());
        QCOMPARE(matchingQuote("say \"hi\" \"x", 4), std::optional<std::size_t>(7));
        QCOMPARE(matchingQuote("say \"hi\" \"x", 7), std::optional<std::size_t>(4));
        // Quotes pair up from the start of the text: 4 with 7. The one at 9 is left alone and does
        // not pair backwards with 7.
        QCOMPARE(matchingQuote("say \"hi\" \"x", 9), std::optional<std::size_t>());
    }
};

// Makes a main() without an application object, which is enough as the tests here need no event
// loop and no widget. The moc file comes after it because Q_OBJECT stands in a .cpp file, and the
// generated code needs the whole class before it.
QTEST_APPLESS_MAIN(TestLogic)
#include "test_logic.moc"
