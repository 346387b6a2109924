#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeView>

// What the file chooser hands back to its caller; it keeps its values until the next use.
struct FileSelResult
{
    bool gFileSelOK = false; // confirmed with cmdOK
    QString gSelDir;         // the chosen directory, when no file was selected
    QString gSelFile;        // the chosen file's full path, when a file was selected
};

// Chooses one file or one directory: a drive list, the directory tree of the chosen drive
// and the files of the chosen directory; txtPath shows the choice. Made with new; its buttons
// unload (delete) it.
class frmFileSel : public QDialog
{
    Q_OBJECT

public:
    explicit frmFileSel(FileSelResult &results, QWidget *parent = nullptr);

private:
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void listFiles(const QString &directory);
    void unload();

    FileSelResult &m_results;
    QFileSystemModel m_dirModel;
    QString m_directory; // the directory whose files File1 lists
    QLineEdit *m_txtPath;
    QComboBox *m_Drive1;
    QTreeView *m_Dir1;
    QListWidget *m_File1;
};

// The full path of a file in a directory, with one separator between them also when the
// directory is a drive's root; in the platform's form.
QString selectedFilePath(const QString &directory, const QString &fileName);
