// SPDX-License-Identifier: GPL-3.0-or-later
// Writing help on a large program, each against a plain pass over the same bytes in the
// same run (counting the line ends, and cutting the text into the colouring's tokens):
//   folds: reading every line's fold after the text came, and folding to level 1 then
//          unfolding all once they are known;
//   layout: Indent Blocks over the whole text, as one edit, and its Undo;
//   completion: the candidates for a word at the end of the text, per key.
// Medians of 3.
//   bench_writing FILE KEYWORDS
#include "colouring/basic_scanner.h"
#include "colouring/word_completions.h"
#include "document/editor_buffer.h"
#include "editor/block_folding.h"
#include "editor/source_editor.h"
#include "toolkit/file_bytes.h"

#include "bench_timing.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE KEYWORDS\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string text = readFileBytes(argv[1]);
    const KeywordList keywords = KeywordList::fromFileBytes(readFileBytes(argv[2]));

    // The plain passes.
    std::vector<double> counting, tokens;
    std::size_t lines = 0, tokenCount = 0;
    const BasicScanner scanner(keywords);
    for (int round = 0; round < 3; ++round) {
        counting.push_back(secondsOf([&] { lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }));
        tokens.push_back(secondsOf([&] {
            tokenCount = 0;
            scanner.scan(text, [&](std::uint32_t, std::uint32_t, TokenKind) { ++tokenCount; });
        }));
    }
    std::printf("plain count_lines_s=%.3f tokens_s=%.3f lines=%zu tokens=%zu\n", medianOf(counting), medianOf(tokens), lines,
                tokenCount);

    SourceEditor editor;
    editor.resize(809, 457);
    editor.show();
    QApplication::processEvents();
    std::vector<double> reading, idle, folding, drawing, unfolding;
    for (int round = 0; round < 3; ++round) {
        editor.loadBytes(text);
        reading.push_back(secondsOf([&] { editor.folding()->bringUpToDate(); }));
        // As the window does it: a piece at each turn of the event loop, the view drawn
        // between them.
        editor.loadBytes(text);
        idle.push_back(secondsOf([&] {
            while (!editor.folding()->upToDate())
                QApplication::processEvents();
        }));
        folding.push_back(secondsOf([&] { editor.folding()->foldToLevel(1); }));
        drawing.push_back(secondsOf([&] { QApplication::processEvents(); }));
        unfolding.push_back(secondsOf([&] {
            editor.folding()->foldToLevel(0);
            QApplication::processEvents();
        }));
    }
    // Indent Blocks over the whole text, as the window's command does it, and its Undo.
    QWidget window;
    EditorBuffer document(&window, keywords);
    window.resize(809, 457);
    document.editor()->resize(809, 457);
    window.show();
    std::vector<double> layouts, undos;
    std::size_t changed = 0;
    for (int round = 0; round < 3; ++round) {
        document.editor()->loadBytes(text);
        document.editor()->folding()->bringUpToDate();
        layouts.push_back(secondsOf([&] { changed = document.indentBlocks(); }));
        undos.push_back(secondsOf([&] { document.editor()->undoEdit(); }));
        QApplication::processEvents();
    }
    // The candidates for a word at the end of the text, as the list looks for them at
    // each key: the names around it and the keywords.
    std::vector<double> completing;
    std::size_t candidates = 0;
    const std::size_t around = std::min<std::size_t>(text.size(), 512 << 10);
    const std::string_view before(text.data() + text.size() - around, around);
    for (int round = 0; round < 3; ++round)
        completing.push_back(secondsOf([&] {
            for (int key = 0; key < 10; ++key)
                candidates += wordCompletions("pri", before, {}, keywords).size();
        }) / 10);
    const double plain = medianOf(counting);
    const double coloured = medianOf(tokens);
    std::printf("folds read_s=%.3f read_in_turns_s=%.3f fold_to_level_1_s=%.3f drawn_after_s=%.3f unfold_all_s=%.3f read_vs_count=%.1fx read_vs_tokens=%.2fx "
                "fold_vs_count=%.1fx\n",
                medianOf(reading), medianOf(idle), medianOf(folding), medianOf(drawing), medianOf(unfolding), medianOf(reading) / plain,
                medianOf(reading) / coloured, medianOf(folding) / plain);
    std::printf("layout indent_blocks_s=%.3f undo_s=%.3f lines_changed=%zu indent_vs_count=%.1fx indent_vs_tokens=%.2fx\n",
                medianOf(layouts), medianOf(undos), changed, medianOf(layouts) / plain, medianOf(layouts) / coloured);
    std::printf("completion per_key_ms=%.3f candidates=%zu\n", medianOf(completing) * 1e3, candidates / 30);
    return 0;
}
