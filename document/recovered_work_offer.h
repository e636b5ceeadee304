// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class EditorBuffer;
class QWidget;

// Offers back, over `window`, the work of editors that ended without saving it (a
// crash, a kill, a logout), one document at a time: the one taken in goes into `buffer`,
// modified, its journal going on; one declined is removed; journals that cannot be used
// are set aside and told of in one message. True when a document was recovered.
bool offerRecoveredWork(QWidget* window, EditorBuffer& buffer);
