// SPDX-License-Identifier: GPL-3.0-or-later
// Replace All of a whole word (PRINT by WRITE) in the source editor, in its case, in any
// case and as a regular expression, as one edit with its change bars and undo, against the
// same replacement done plainly on a std::string (find, check the word's edges, append);
// median of 3 each, alternating. Then one Undo, timed for the record, and the same
// replacement as one edit of a bare QScintilla. Last, for the record, how soon a search
// told to stop (Escape in the Replace box) stops: each query on the text, stopped 50 ms
// after it began, the time from the stop to its end (worst of 3).
//   bench_replace FILE
#include "editor/source_editor.h"
#include "editor/text/text_replace.h"

#include "bench_timing.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

bool isNameByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '%' || c == '!' || c == '#' || c == '&' || c >= 0x80;
}

// The plain way: a new string from the old one, the word replaced where it stands whole.
std::string plainReplace(const std::string& text, const std::string& word, const std::string& by, std::size_t& count)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::size_t from = 0;
    count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at > 0 && isNameByte(static_cast<unsigned char>(text[at - 1]))) ||
            (end < text.size() && isNameByte(static_cast<unsigned char>(text[end]))))
            continue;
        out.append(text, from, at - from);
        out += by;
        from = end;
        ++count;
    }
    out.append(text, from, std::string::npos);
    return out;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::ifstream file(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SourceEditor editor;
    editor.resize(809, 457);
    editor.show();
    QApplication::processEvents();

    // The queries: the word in its case, in any case (the box's default), and as a
    // regular expression; each against the same plain replacement of the word in its case.
    struct Case {
        const char* name;
        ReplaceQuery query;
    };
    const Case cases[] = {
        {"word_in_its_case", ReplaceQuery{"PRINT", "WRITE", true, true, false}},
        {"word_in_any_case", ReplaceQuery{"PRINT", "WRITE", false, true, false}},
        {"regular_expression", ReplaceQuery{"PRINT", "WRITE", true, true, true}},
    };
    // The widget's plain way, for the record: a bare QScintilla (undo on, change
    // notifications masked) given the plainly replaced text as one edit.
    QsciScintilla bare;
    bare.resize(809, 457);
    bare.show();
    bare.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    bool first = true;
    for (const Case& each : cases) {
        const TextReplacer replacer(each.query);
        std::vector<double> ours, plain, undos, bareTimes;
        std::size_t ourCount = 0;
        std::size_t plainCount = 0;
        for (int run = 0; run < 3; ++run) {
            editor.loadBytes(text);
            QElapsedTimer clock;
            clock.start();
            ourCount = editor.replaceAll(0, editor.length(), replacer);
            editor.viewport()->repaint();
            ours.push_back(clock.nsecsElapsed() / 1e9);
            clock.start();
            editor.undoEdit();
            editor.viewport()->repaint();
            undos.push_back(clock.nsecsElapsed() / 1e9);
            if (editor.textView() != text)
                return 1;
            clock.start();
            const std::string replaced = plainReplace(text, "PRINT", "WRITE", plainCount);
            plain.push_back(clock.nsecsElapsed() / 1e9);
            if (!first)
                continue;

            bare.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
            bare.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
            bare.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
            bare.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
            bare.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
            clock.start();
            const long length = bare.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            const auto* held = reinterpret_cast<const char*>(bare.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
            std::size_t count = 0;
            const std::string bareText = plainReplace(std::string(held, static_cast<std::size_t>(length)), "PRINT", "WRITE", count);
            bare.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, length);
            bare.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bareText.size()), bareText.data());
            bare.viewport()->repaint();
            bareTimes.push_back(clock.nsecsElapsed() / 1e9);
        }
        // In any case the word may be found more often (print in a remark); otherwise the
        // same places.
        if (each.query.matchCase ? ourCount != plainCount : ourCount < plainCount)
            return 1;
        std::printf("%s: replace_all_s=%.3f plain_string_s=%.3f ratio=%.2f (%zu matches); undo_s=%.3f\n", each.name,
                    median(ours), median(plain), median(ours) / median(plain), ourCount, median(undos));
        if (first)
            std::printf("bare_qscintilla_one_edit_s=%.3f ratio=%.2f\n", median(bareTimes), median(ours) / median(bareTimes));
        first = false;
    }
    for (const Case& each : cases) {
        double worst = 0;
        for (int run = 0; run < 3; ++run) {
            TextReplacer replacer(each.query);
            std::atomic<bool> stop{false};
            std::atomic<std::size_t> done{0};
            replacer.watch({&stop, &done});
            QElapsedTimer stopped;
            std::thread search([&] { replacer.replaceAll(text); });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stopped.start();
            stop = true;
            search.join();
            worst = std::max(worst, stopped.nsecsElapsed() / 1e9);
        }
        std::printf("%s: stopped_after_s=%.3f (worst of 3)\n", each.name, worst);
    }
    return 0;
}
