// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>

#include <functional>
#include <utility>

// A window's dialog made the first time it is used rather than when the window is:
// Qt's file, font and colour dialogs cost more to build than the whole main window,
// and most sessions never open some of them. Once made, the same dialog serves every
// later use, keeping what it remembers (folder, filter, size). The dialog's parent owns it.
template <typename Dialog>
class OnFirstUse {
public:
    explicit OnFirstUse(std::function<Dialog*()> make) : make_(std::move(make)) {}
    OnFirstUse(const OnFirstUse&) = delete;
    OnFirstUse& operator=(const OnFirstUse&) = delete;

    Dialog* get()
    {
        if (!dialog_)
            dialog_ = make_();
        return dialog_;
    }
    Dialog* operator->() { return get(); }
    operator Dialog*() { return get(); }

private:
    std::function<Dialog*()> make_;
    QPointer<Dialog> dialog_;
};
