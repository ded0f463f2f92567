// MPRIS 2 on the session bus: the desktop's media keys, its shell and phone remotes drive the
// player through org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at
// /org/mpris/MediaPlayer2, under the bus name org.mpris.MediaPlayer2.studio (with
// ".instance<pid>" after it when another studio holds that name). Every call reaches the same
// PlayerControl actions as the window's buttons and keys. Without a session bus nothing is
// registered and nothing is said. Runs on the window thread.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QVariantMap>
#include <functional>
#include <map>
#include <string>

#include "host/gui/player_control.h"

namespace host {

class MprisService : public QDBusVirtualObject {
  public:
    struct Hooks {
        std::function<void(const std::string &path)> openFile; // OpenUri: add the file and play it
        std::function<void()> raise;
        std::function<void()> quit;
    };
    MprisService(PlayerControl &control, WindowedParts &parts, Hooks hooks);
    ~MprisService() override;

    // The bus name taken; empty when there is no session bus (or it refused every name).
    const QString &busName() const { return name; }

    // Tells the bus of every property that changed since the last call (the state, the song,
    // the volume, Repeat and Shuffle, what can be done). Call it now and then.
    void update();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

  private:
    // Every property of the interface, as the bus gets them.
    QVariantMap properties(const QString &interface);
    QVariantMap metadata();
    bool call(const QDBusMessage &message, const QDBusConnection &connection);
    bool setProperty(const QString &interface, const QString &property, const QVariant &value,
                     QString &error);
    void emitChanged(const QString &interface, const QVariantMap &changed);

    PlayerControl &control;
    WindowedParts &parts;
    Hooks hooks;
    QDBusConnection connection;
    QString name;
    // The song the metadata describes, and its track number (a new one for each song played).
    std::string describedEntry;
    SongRow described;
    int trackNumber = 0;
    std::map<QString, QVariantMap> told; // the properties last sent, by interface
};

} // namespace host
