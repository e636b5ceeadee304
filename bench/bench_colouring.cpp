// SPDX-License-Identifier: GPL-3.0-or-later
// The BASIC colouring, measured against its peers in the same run:
//   bench_colouring FILE KEYWORDS
// (a) the bare scanner (tokens only, and writing a style byte per byte) against memchr
// over the same bytes; (b) styling the whole
// document through the editor against Scintilla's own FreeBASIC lexer in the same
// editor; (c) after opening the document, Ctrl+End until the last screen is drawn.
#include "colouring/basic_scanner.h"
#include "document/document.h"
#include "editor/basic_highlighter.h"
#include "editor/source_editor.h"
#include "toolkit/file_bytes.h"

#include "bench_support.h"
#include "bench_timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>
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
    const double mb = text.size() / 1e6;

    // (a) The bare scanner, and memchr finding every line end of the same bytes.
    BasicScanner scanner(keywords);
    std::vector<char> styles(text.size());
    volatile std::size_t keywordBytes = 0;
    const double scan = bestSeconds(3, [&] {
        std::size_t counted = 0;
        scanner.scan(text, [&counted](std::uint32_t, std::uint32_t length, TokenKind kind) {
            if (kind == TokenKind::Keyword)
                counted += length;
        });
        keywordBytes = counted;
    });
    const double scanAndStyle = bestSeconds(3, [&] { scanner.style(text, styles.data()); });
    volatile std::size_t lines = 0;
    const double limit = bestSeconds(3, [&] {
        std::size_t count = 0;
        for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p)));
             ++p)
            ++count;
        lines = count;
    });
    std::printf("scanner_mb_s=%.0f scanner_writing_styles_mb_s=%.0f memchr_mb_s=%.0f\n", mb / scan, mb / scanAndStyle,
                mb / limit);

    // (b) Styling everything through the editor.
    SourceEditor editor;
    editor.resize(809, 457);
    editor.show();
    editor.loadBytes(text);
    BasicHighlighter highlighter(&editor, keywords);
    const double ours = bestSeconds(3, [&] { highlighter.styleLines(0, editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)); });
    QsciScintilla peer;
    peer.resize(809, 457);
    peer.show();
    peer.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    peer.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    peer.SendScintilla(QsciScintillaBase::SCI_SETLEXERLANGUAGE, 0UL, "freebasic");
    const double freebasic = bestSeconds(3, [&] { peer.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1); });
    std::printf("full_styling_s ours=%.3f freebasic=%.3f\n", ours, freebasic);

    // (c) A freshly opened document, Ctrl+End, the last screen drawn.
    SourceEditor fresh;
    fresh.resize(809, 457);
    fresh.show();
    BasicHighlighter freshHighlighter(&fresh, keywords);
    Document freshDocument(&fresh);
    openDocument(freshDocument, argv[1]);
    fresh.viewport()->repaint();
    QElapsedTimer timer;
    timer.start();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&fresh, &end);
    fresh.viewport()->repaint();
    std::printf("ctrl_end_to_coloured_s=%.4f last_line_style=%ld\n", timer.nsecsElapsed() / 1e9,
                fresh.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, fresh.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) - 3));
    return 0;
}
