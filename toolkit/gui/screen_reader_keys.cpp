// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/screen_reader_keys.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QKeyEvent>

namespace {

// A key as AT-SPI's device event controller takes it: (uiiiisb).
struct DeviceEvent {
    quint32 type = 0; // 0 pressed, 1 released
    qint32 id = 0;    // the key's symbol
    qint32 hardwareCode = 0;
    qint32 modifiers = 0;
    qint32 timestamp = 0;
    QString text;
    bool isText = false;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceEvent& event)
{
    argument.beginStructure();
    argument << event.type << event.id << event.hardwareCode << event.modifiers << event.timestamp << event.text
             << event.isText;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceEvent& event)
{
    argument.beginStructure();
    argument >> event.type >> event.id >> event.hardwareCode >> event.modifiers >> event.timestamp >> event.text >>
        event.isText;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(DeviceEvent)

namespace {

// AT-SPI's modifier bits.
constexpr int Shift = 1 << 0;
constexpr int ShiftLock = 1 << 1;
constexpr int Control = 1 << 2;
constexpr int Alt = 1 << 3;
constexpr int Meta = 1 << 4;
// X's Lock modifier, in a key's native modifiers.
constexpr quint32 XLockMask = 1 << 1;

// The X names of the keys that write no text (on the keypad, and elsewhere), as screen
// readers know them.
struct KeyName {
    Qt::Key key;
    const char* name;
    const char* onKeypad;
};
constexpr KeyName KeyNames[] = {
    {Qt::Key_Tab, "Tab", "Tab"},
    {Qt::Key_Backtab, "Backtab", "Backtab"},
    {Qt::Key_Control, "Control_L", "Control_L"},
    {Qt::Key_Left, "Left", "KP_Left"},
    {Qt::Key_Right, "Right", "KP_Right"},
    {Qt::Key_Up, "Up", "KP_Up"},
    {Qt::Key_Down, "Down", "KP_Down"},
    {Qt::Key_Enter, "Return", "Return"},
    {Qt::Key_Return, "Return", "Return"},
    {Qt::Key_Backspace, "BackSpace", "BackSpace"},
    {Qt::Key_Delete, "Delete", "Delete"},
    {Qt::Key_PageUp, "Page_Up", "KP_Page_Up"},
    {Qt::Key_PageDown, "Page_Down", "KP_Page_Down"},
    {Qt::Key_Home, "Home", "KP_Home"},
    {Qt::Key_End, "End", "KP_End"},
    {Qt::Key_Clear, nullptr, "KP_Begin"},
    {Qt::Key_Escape, "Escape", "Escape"},
    {Qt::Key_Space, "space", "space"},
    {Qt::Key_CapsLock, "Caps_Lock", "Caps_Lock"},
    {Qt::Key_NumLock, "Num_Lock", "Num_Lock"},
    {Qt::Key_Insert, "Insert", "Insert"},
};

// The name a screen reader knows a key by: its X name, else the text it writes.
QString keyName(const QKeyEvent& key)
{
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    for (const KeyName& known : KeyNames)
        if (known.key == key.key()) {
            const char* name = keypad ? known.onKeypad : known.name;
            return name ? QString::fromLatin1(name) : key.text();
        }
    return key.text();
}

DeviceEvent deviceEvent(const QKeyEvent& key)
{
    DeviceEvent event;
    event.type = key.type() == QEvent::KeyPress ? 0 : 1;
    event.id = static_cast<qint32>(key.nativeVirtualKey());
    event.hardwareCode = static_cast<qint32>(key.nativeScanCode());
    event.timestamp = static_cast<qint32>(QDateTime::currentMSecsSinceEpoch());
    event.text = keyName(key);
    event.isText = !event.text.isEmpty();
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    // A modifier's own key is not modified by itself.
    if ((modifiers & Qt::ShiftModifier) && key.key() != Qt::Key_Shift)
        event.modifiers |= Shift;
    if (key.nativeModifiers() & XLockMask)
        event.modifiers |= ShiftLock;
    if ((modifiers & Qt::ControlModifier) && key.key() != Qt::Key_Control)
        event.modifiers |= Control;
    if ((modifiers & Qt::AltModifier) && key.key() != Qt::Key_Alt)
        event.modifiers |= Alt;
    if ((modifiers & Qt::MetaModifier) && key.key() != Qt::Key_Meta)
        event.modifiers |= Meta;
    return event;
}

std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& key)
{
    // Made anew rather than cloned: a clone would pass for the window system's own.
    return std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                       key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                                       key.count(), key.device());
}

// The accessibility bus, as Qt's bridge connected it.
QDBusConnection accessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

} // namespace

ScreenReaderKeys::ScreenReaderKeys(QObject* parent) : QObject(parent)
{
    qDBusRegisterMetaType<DeviceEvent>();
}

ScreenReaderKeys::~ScreenReaderKeys() = default;

bool ScreenReaderKeys::take(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
        !event->spontaneous())
        return false;
    // Qt's bridge connects to the accessibility bus once it is on (the program turns it
    // on from the start).
    QDBusConnection bus = accessibilityBus();
    if (!bus.isConnected())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken by the control: no shortcut now. The press that follows goes to the
        // screen readers, and its shortcut acts when it is handed on.
        event->accept();
        return true;
    }
    // A key reaches the window first, then its control: taken at the first.
    if (!receiver->isWindowType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
    question.setArguments({QVariant::fromValue(deviceEvent(*key))});
    const std::uint64_t number = firstNumber_ + keys_.size();
    keys_.push_back({receiver, copyOf(*key)});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, AnswerTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, number](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<bool> reply = *call;
        // No answer in time, or none at all (no registry): the key goes on.
        answer(number, !reply.isError() && reply.value());
        call->deleteLater();
    });
    event->accept();
    return true;
}

void ScreenReaderKeys::answer(std::uint64_t number, bool kept)
{
    if (number < firstNumber_ || number - firstNumber_ >= keys_.size())
        return;
    Key& key = keys_[number - firstNumber_];
    key.answered = true;
    key.kept = kept;
    handOn();
}

void ScreenReaderKeys::handOn()
{
    // In the order typed: a key waits for the answers for the keys before it.
    while (!keys_.empty() && keys_.front().answered) {
        Key key = std::move(keys_.front());
        keys_.pop_front();
        ++firstNumber_;
        if (!key.kept && key.receiver)
            QCoreApplication::postEvent(key.receiver, key.event.release());
    }
}
