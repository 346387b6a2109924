#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One window copy of cardsync per user and configuration file. The first copy holds a lock
// file and listens on a local socket of the same name; a later copy finds the lock taken,
// connects to that socket (which asks the first copy to bring its window forward) and ends.
// A lock left behind by a copy that was killed is taken over. The headless run does not use
// it: it has a run lock of its own.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim
    {
        First,     // this is the only copy: it goes on and answers later copies
        Activated, // another copy has been asked to come forward: this one ends
        NoAnswer,  // another copy holds the lock but did not take the request
    };

    // key names one copy: see instanceKey().
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

signals:
    // A later copy has started: the window should come forward.
    void activationRequested();

private:
    void listen();
    void acceptRequests();
    bool askFirstCopy() const;

    QString m_name;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

// The key of one copy: the user and the configuration file's absolute path, hashed into a
// name that is valid for a socket and a file on every platform.
QString instanceKey(const QString &configFile);
