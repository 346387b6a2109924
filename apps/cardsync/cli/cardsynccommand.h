#pragma once

#include "runcommand.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

// The command line of cardsync: without --run, --status or --retry-list the window opens (in a
// build without windows, or without a display, that is a bad command line that says how to run
// without a window); otherwise the terminal command runs, the help text or the version is
// printed, or a bad command line is refused (exit 64). Parsing needs no application object, so
// the program can choose between the window and the terminal before it creates one.
class CardsyncCommand
{
public:
    enum class Window
    {
        Opens,     // the window build with a display
        NoDisplay, // the window build where no display can be opened
        NotBuilt,  // the build without windows
    };
    explicit CardsyncCommand(Window window = Window::Opens);

    // Parses the arguments (the program's name first): whether they ask for the window (never
    // in a build without windows).
    bool opensWindow(const QStringList &arguments);
    // Whether the command line asks for the window (no terminal command, help or version),
    // whether or not this build can open it here.
    bool asksForWindow(const QStringList &arguments);
    // The --config of the arguments last parsed.
    QString configFile() const;
    // Whether the arguments last parsed ask for --status.
    bool asksStatus() const;
    // Performs what arguments that open no window ask (the help text, a usage error, --run,
    // --status, else --retry-list) and returns the exit code (ExitCode).
    int execute(const QStringList &arguments, const RunSurroundings &surroundings, QTextStream &out,
                QTextStream &err);

private:
    QString misuse() const;
    QString withoutWindow() const;
    HeadlessOptions runOptions() const;

    QCommandLineOption m_run;
    QCommandLineOption m_config;
    QCommandLineOption m_dryRun;
    QCommandLineOption m_reader;
    QCommandLineOption m_includeCancelled;
    QCommandLineOption m_library;
    QCommandLineOption m_since;
    QCommandLineOption m_pauseMs;
    QCommandLineOption m_json;
    QCommandLineOption m_retryList;
    QCommandLineOption m_status;
    QCommandLineOption m_version;
    QCommandLineParser m_parser;
    Window m_window;
};
