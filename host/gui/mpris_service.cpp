/*
 * Makes the player controllable over the session bus as an MPRIS media player. The constructor
 * registers one virtual object and then a bus name; an empty name means that the service is not on
 * the bus, and update() then does nothing. Method calls arrive in handleMessage, pass through
 * call() to the PlayerControl or the hooks, and mostly end in update(). That compares fresh
 * properties with the told maps, which hold what listeners last heard, and signals the
 * differences. Seeks are announced separately, through the callback placed in the control.
 */
#include "host/gui/mpris_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>
#include <unistd.h>

#include "host/playback/playlist.h"

namespace host {

namespace {

const QString OBJECT_PATH = "/org/mpris/MediaPlayer2";
const QString ROOT_INTERFACE = "org.mpris.MediaPlayer2";
const QString PLAYER_INTERFACE = "org.mpris.MediaPlayer2.Player";
const QString PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";
const QString BUS_NAME = "org.mpris.MediaPlayer2.studio";
// The path MPRIS reserves for "no current track"; a real track must not use it.
const QString NO_TRACK = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// MPRIS counts time in microseconds, the player in milliseconds.
constexpr qlonglong MICROSECONDS_PER_MS = 1000;

// Must agree with the code below: the properties listed here are the keys properties() fills in,
// and the four marked readwrite are those setProperty() accepts.
const char *const INTROSPECTION = R"xml(  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek">
      <arg name="Offset" type="x" direction="in"/>
    </method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/>
      <arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri">
      <arg name="Uri" type="s" direction="in"/>
    </method>
    <signal name="Seeked">
      <arg name="Position" type="x"/>
    </signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="readwrite"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Shuffle" type="b" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/>
      <arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/>
      <arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
)xml";

// The words are fixed by MPRIS, so they must not be translated or reworded. A state other than
// playing or paused counts as stopped.
QString statusName(PlayerControl::State state) {
    switch (state) {
    case PlayerControl::State::playing:
        return "Playing";
    case PlayerControl::State::paused:
        return "Paused";
    default:
        return "Stopped";
    }
}

} // namespace

MprisService::MprisService(PlayerControl &control, WindowedParts &parts, Hooks hooks)
    : control(control), parts(parts), hooks(std::move(hooks)), connection(QDBusConnection::sessionBus()) {
    if (!connection.isConnected())
        return;
    // The object comes before the name, so that a client that sees the name appear finds the
    // object already answering.
    if (!connection.registerVirtualObject(OBJECT_PATH, this, QDBusConnection::SingleNode))
        return;
    // When the plain name is taken, as by a second running copy, the process id makes another:
    // process 4711 asks for org.mpris.MediaPlayer2.studio.instance4711.
    for (const QString &candidate : {BUS_NAME, BUS_NAME + ".instance" + QString::number(::getpid())})
        if (connection.registerService(candidate)) {
            name = candidate;
            break;
        }
    if (name.isEmpty()) {
        // Without a name the object is withdrawn too, and the seek callback is never set.
        connection.unregisterObject(OBJECT_PATH);
        return;
    }
    // The callback holds this, so the destructor has to clear it before the service goes away.
    control.onSeeked = [this](int ms) {
        if (name.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(OBJECT_PATH, PLAYER_INTERFACE, "Seeked");
        signal << qlonglong{ms} * MICROSECONDS_PER_MS;
        connection.send(signal);
    };
    // The first snapshot, so that the first update() reports changes since now and not the whole
    // state. It still holds Position, which does no harm, as update() looks up just the keys it
    // has kept.
    told[ROOT_INTERFACE] = properties(ROOT_INTERFACE);
    told[PLAYER_INTERFACE] = properties(PLAYER_INTERFACE);
}

MprisService::~MprisService() {
    // Cleared even when registration failed, and before anything else, so that a later seek cannot
    // reach a destroyed service.
    control.onSeeked = nullptr;
    if (name.isEmpty())
        return;
    connection.unregisterService(name);
    connection.unregisterObject(OBJECT_PATH);
}

// Describes the current entry and remembers the answer, so that frequent calls do not ask
// parts.describe again for the same song. It also has a side effect: a new entry raises
// trackNumber. A track id thus belongs to one stretch of playing, and returning to an earlier song
// gives it a new id.
QVariantMap MprisService::metadata() {
    std::string entry = control.currentEntry();
    if (entry != describedEntry) {
        describedEntry = entry;
        described = entry.empty() ? SongRow{} : parts.describe(localPath(entry));
        if (!entry.empty())
            trackNumber++;
    }
    QVariantMap map;
    // With no entry the map holds the reserved id alone, without title or length.
    if (entry.empty()) {
        map["mpris:trackid"] = QVariant::fromValue(QDBusObjectPath(NO_TRACK));
        return map;
    }
    std::string path = localPath(entry);
    map["mpris:trackid"] = QVariant::fromValue(
        QDBusObjectPath("/org/mpris/MediaPlayer2/studio/track/" + QString::number(trackNumber)));
    // Without a title the file name serves: "/music/a.mid" gives "a.mid". If the path has no
    // slash, npos + 1 wraps to 0 and the whole path is used.
    std::string title = described.title.empty() ? path.substr(path.find_last_of('/') + 1) : described.title;
    map["xesam:title"] = QString::fromStdString(title);
    if (!described.composer.empty())
        map["xesam:artist"] = QStringList{QString::fromStdString(described.composer)};
    // An unknown length is left out rather than sent as 0; CanSeek below depends on the key being
    // there.
    if (described.lengthMs > 0)
        map["mpris:length"] = qlonglong{described.lengthMs} * MICROSECONDS_PER_MS;
    map["xesam:url"] = QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded);
    return map;
}

// Builds the values afresh for Get, GetAll and update() alike, so that they cannot disagree. An
// interface it does not know gives an empty map, which Get turns into an error and GetAll sends as
// it is.
QVariantMap MprisService::properties(const QString &interface) {
    QVariantMap map;
    if (interface == ROOT_INTERFACE) {
        map["CanQuit"] = true;
        map["CanRaise"] = true;
        map["HasTrackList"] = false;
        map["Identity"] = QString("studio");
        map["DesktopEntry"] = QString("studio");
        map["SupportedUriSchemes"] = QStringList{"file"};
        map["SupportedMimeTypes"] =
            QStringList{"application/x-pianocorder-song", "application/x-eseq-song", "audio/midi"};
    } else if (interface == PLAYER_INTERFACE) {
        PlayerControl::State state = control.state();
        // A paused song counts as loaded, so skipping and seeking stay on offer during a pause.
        bool loaded = state != PlayerControl::State::stopped;
        bool any = parts.playlist.count() > 0;
        QVariantMap song = metadata();
        map["PlaybackStatus"] = statusName(state);
        map["LoopStatus"] = QString(control.repeat() ? "Playlist" : "None");
        // Rate, MinimumRate and MaximumRate are all 1, which tells clients that there is no speed
        // to choose.
        map["Rate"] = 1.0;
        map["Shuffle"] = control.shuffle();
        map["Metadata"] = song;
        // The player's volume runs from 0 to 255 and MPRIS's from 0 to 1: 51 is told as 0.2.
        map["Volume"] = control.volume() / 255.0;
        map["Position"] = qlonglong{control.positionMs()} * MICROSECONDS_PER_MS;
        map["MinimumRate"] = 1.0;
        map["MaximumRate"] = 1.0;
        map["CanGoNext"] = loaded;
        map["CanGoPrevious"] = loaded;
        // Depends on the playlist and not on the state, so that a stopped player with songs can be
        // started from outside.
        map["CanPlay"] = any;
        map["CanPause"] = any;
        map["CanSeek"] = loaded && song.contains("mpris:length");
        map["CanControl"] = true;
    }
    return map;
}

void MprisService::emitChanged(const QString &interface, const QVariantMap &changed) {
    QDBusMessage signal = QDBusMessage::createSignal(OBJECT_PATH, PROPERTIES_INTERFACE, "PropertiesChanged");
    // The last argument names properties that changed without their value being sent; it is empty
    // because the new values go along.
    signal << interface << changed << QStringList();
    connection.send(signal);
}

void MprisService::update() {
    if (name.isEmpty())
        return;
    for (const QString &interface : {ROOT_INTERFACE, PLAYER_INTERFACE}) {
        QVariantMap now = properties(interface);
        // The position moves all the time: listeners follow it from Seeked and the rate.
        now.remove("Position");
        // A reference into told, so that the assignment at the end of the loop renews the snapshot
        // for the next comparison.
        QVariantMap &before = told[interface];
        QVariantMap changed;
        for (auto it = now.constBegin(); it != now.constEnd(); ++it)
            if (before.value(it.key()) != it.value())
                changed[it.key()] = it.value();
        if (!changed.isEmpty())
            emitChanged(interface, changed);
        before = now;
    }
}

// Sets one player property, or returns false with the reason in error, which the Set call sends
// back to the client. A Rate other than 0 succeeds but changes nothing.
bool MprisService::setProperty(const QString &interface, const QString &property, const QVariant &value,
                               QString &error) {
    if (interface != PLAYER_INTERFACE) {
        error = "no such property";
        return false;
    }
    if (property == "Volume") {
        // Values outside the range are brought to its nearer end, so -0.3 mutes and does not fail.
        double volume = std::clamp(value.toDouble(), 0.0, 1.0);
        // The added 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. A volume read
        // from here and set again therefore keeps its step.
        control.setVolume(static_cast<int>(volume * 255 + 0.5));
    } else if (property == "LoopStatus") {
        QString loop = value.toString();
        if (loop != "None" && loop != "Track" && loop != "Playlist") {
            error = "LoopStatus is None, Track or Playlist";
            return false;
        }
        // The player repeats the whole playlist only; "Track" turns that on too.
        control.setRepeat(loop != "None");
    } else if (property == "Shuffle") {
        control.setShuffle(value.toBool());
    } else if (property == "Rate") {
        // Songs play at their own rate only; a rate of 0 pauses, as the interface says.
        if (value.toDouble() == 0)
            control.pause();
    } else {
        error = "the property " + property + " cannot be set";
        return false;
    }
    // Tells listeners at once; a refused value has already returned above.
    update();
    return true;
}

// Answers one method call. True means that a reply or an error was sent; false leaves the message
// to Qt, which then answers with an error itself. Missing arguments do not fail here: value(n)
// yields an empty QVariant, which reads as an empty text or 0.
bool MprisService::call(const QDBusMessage &message, const QDBusConnection &bus) {
    QString member = message.member();
    QList<QVariant> arguments = message.arguments();
    auto reply = [&](const QList<QVariant> &values) {
        bus.send(message.createReply(values));
        return true;
    };
    auto fail = [&](QDBusError::ErrorType type, const QString &text) {
        bus.send(message.createErrorReply(type, text));
        return true;
    };
    if (message.interface() == PROPERTIES_INTERFACE) {
        QString interface = arguments.value(0).toString();
        if (member == "GetAll")
            return reply({properties(interface)});
        if (member == "Get") {
            QVariantMap all = properties(interface);
            QString property = arguments.value(1).toString();
            if (!all.contains(property))
                return fail(QDBusError::InvalidArgs, "no property " + property + " in " + interface);
            // Get is declared to return a variant, so the value is wrapped once more; a bare value
            // would go out under its own type and not match the declaration.
            return reply({QVariant::fromValue(QDBusVariant(all.value(property)))});
        }
        if (member == "Set") {
            QString error;
            // The opposite of Get: the client's value comes wrapped in a variant and is taken out
            // before use.
            QVariant value = arguments.value(2).value<QDBusVariant>().variant();
            if (!setProperty(interface, arguments.value(1).toString(), value, error))
                return fail(QDBusError::InvalidArgs, error);
            return reply({});
        }
        return false;
    }
    // D-Bus lets a caller leave the interface out. Raise and Quit are then known by their names,
    // and other members fall through to the player's below.
    if (message.interface() == ROOT_INTERFACE ||
        (message.interface().isEmpty() && (member == "Raise" || member == "Quit"))) {
        // A hook that is not set is passed over and the call still succeeds. The hook runs before
        // the reply is sent, so it has to return for the caller to get an answer.
        if (member == "Raise" && hooks.raise)
            hooks.raise();
        else if (member == "Quit" && hooks.quit)
            hooks.quit();
        else if (member != "Raise" && member != "Quit")
            return false;
        return reply({});
    }
    if (message.interface() != PLAYER_INTERFACE && !message.interface().isEmpty())
        return false;
    // Seek takes a signed offset in microseconds: -2500000 becomes seekBy(-2500). Fractions of a
    // millisecond are cut off towards zero.
    if (member == "Play")
        control.play();
    else if (member == "Pause")
        control.pause();
    else if (member == "PlayPause")
        control.playPause();
    else if (member == "Stop")
        control.stop();
    else if (member == "Next")
        control.next();
    else if (member == "Previous")
        control.previous();
    else if (member == "Seek")
        control.seekBy(static_cast<int>(arguments.value(0).toLongLong() / MICROSECONDS_PER_MS));
    else if (member == "SetPosition") {
        // Only for the song playing, and only inside it, as the interface asks.
        QString track = arguments.value(0).value<QDBusObjectPath>().path();
        qlonglong at = arguments.value(1).toLongLong();
        // metadata() first brings the track id up to date, so a request meant for the song before
        // no longer matches. Such a request is dropped quietly and answered like one that worked.
        QVariantMap song = metadata();
        // Without a known length this is 0, and position 0 is then the one that passes.
        qlonglong length = song.value("mpris:length").toLongLong();
        if (track == song.value("mpris:trackid").value<QDBusObjectPath>().path() && at >= 0 && at <= length)
            control.seekTo(static_cast<int>(at / MICROSECONDS_PER_MS));
    } else if (member == "OpenUri") {
        QUrl uri(arguments.value(0).toString());
        // Matches SupportedUriSchemes, which offers "file" alone. The error returns before
        // update(), as nothing has changed.
        if (!uri.isLocalFile())
            return fail(QDBusError::InvalidArgs, "only file: URIs can be opened");
        if (hooks.openFile)
            hooks.openFile(uri.toLocalFile().toStdString());
    } else {
        return false;
    }
    // Signals go out before the reply on the same connection, so a client has been told of the
    // changes made so far when its call returns.
    update();
    return reply({});
}

// Qt's entry point for messages to the object's path. Anything but a method call is declined,
// since there is no caller waiting for a reply.
bool MprisService::handleMessage(const QDBusMessage &message, const QDBusConnection &bus) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    return call(message, bus);
}

// The path is ignored because the object is registered as a single node and has no children to
// describe.
QString MprisService::introspect(const QString &) const {
    return INTROSPECTION;
}

} // namespace host
