#pragma once

#include <QString>

// What a typed message box asks of whoever shows it: the window toolkit, a terminal, or a
// test that records the request and answers it.
enum class MsgIcon
{
    Critical,
    Information,
    Warning,
    Question
};

struct MsgBoxRequest
{
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::Critical;
    bool withCancel = false;      // OK and Cancel instead of OK alone
    bool cancelIsDefault = false; // only meaningful with Cancel
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter();
    // Shows the box and waits for the answer: 1 for OK (closing a box that has only OK counts
    // as OK), 2 for Cancel, for closing a box with Cancel and for a box that could not be shown.
    virtual int show(const MsgBoxRequest &request) = 0;
    // The system beep that accompanies warnings and library errors.
    virtual void beep() = 0;
    // Whether a person answers; an unattended presenter is never asked the same question
    // without end.
    virtual bool isInteractive() const { return true; }
    // The busy (hourglass) pointer while the database connection opens.
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }
};

class QTextStream;

// For unattended use: the text goes to the error stream (by default standard error) and the
// default button answers.
class HeadlessPresenter : public MessagePresenter
{
public:
    explicit HeadlessPresenter(QTextStream *err = nullptr) : m_err(err) {}
    int show(const MsgBoxRequest &request) override;
    void beep() override {}
    bool isInteractive() const override { return false; }

private:
    QTextStream *m_err;
};
