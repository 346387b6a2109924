/*
 * Shows a dialog for choosing one file or one directory. The drive list, directory tree and file
 * list each write the chosen path into the path box, and OK copies that box into m_results as
 * either gSelFile or gSelDir. The constructor clears gFileSelOK, so only OK sets it, and both
 * buttons end by closing the dialog through LIB_UnloadForm. listFiles keeps in m_directory the
 * directory whose files are listed, which File1_Click joins with the clicked name.
 */
#include "frmfilesel.h"

#include "forms.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

QPushButton *button(QWidget *window, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(name);
    // With auto-default off, Enter pressed in the dialog presses neither button.
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString selectedFilePath(const QString &directory, const QString &fileName)
{
    // On Windows, "C:/data/" becomes "C:\data\" and gets no second separator, while "C:/data" gets
    // one.
    const QString native = QDir::toNativeSeparators(directory);
    const QChar separator = QDir::separator();
    if (native.endsWith(separator))
        return native + fileName;
    return native + separator + fileName;
}

frmFileSel::frmFileSel(FileSelResult &results, QWidget *parent)
    : QDialog(parent), m_results(results), m_txtPath(new QLineEdit(this)),
      m_Drive1(new QComboBox(this)), m_Dir1(new QTreeView(this)), m_File1(new QListWidget(this))
{
    setObjectName(u"frmFileSel"_s);
    setWindowTitle(u"选择需要转换的单个文件或目录"_s);
    m_txtPath->setObjectName(u"txtPath"_s);
    m_Drive1->setObjectName(u"Drive1"_s);
    m_Dir1->setObjectName(u"Dir1"_s);
    m_File1->setObjectName(u"File1"_s);

    // Each item shows the native path and keeps Qt's form as data, which Drive1_Change hands to
    // the model.
    for (const QFileInfo &drive : QDir::drives())
        m_Drive1->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()),
                          drive.absoluteFilePath());
    m_dirModel.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirModel.setRootPath(QString());
    m_Dir1->setModel(&m_dirModel);
    m_Dir1->setHeaderHidden(true);
    // Only the name column stays visible.
    for (int column = 1; column < m_dirModel.columnCount(); ++column)
        m_Dir1->hideColumn(column);
    // Start in the working directory without counting that as a choice.
    m_Dir1->setCurrentIndex(m_dirModel.index(QDir::currentPath()));
    m_Dir1->scrollTo(m_Dir1->currentIndex());
    listFiles(QDir::currentPath());

    auto *lblTitle = new QLabel(u"已经选择的目标"_s, this);
    lblTitle->setObjectName(u"lblTitle"_s);
    QPushButton *cmdOK = button(this, u"cmdOK"_s, u"确定(&O)"_s);
    QPushButton *cmdCancel = button(this, u"cmdCancel"_s, u"取消(&C)"_s);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_Drive1, 0, 0);
    grid->addWidget(m_Dir1, 1, 0);
    grid->addWidget(m_File1, 0, 1, 2, 1);
    grid->addWidget(lblTitle, 2, 0, 1, 2);
    grid->addWidget(m_txtPath, 3, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    resize(560, 380);

    // Connected only now, so the start-up selection above neither fills the path box nor lists the
    // files a second time.
    connect(m_Drive1, &QComboBox::currentIndexChanged, this, &frmFileSel::Drive1_Change);
    connect(m_Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &frmFileSel::Dir1_Change);
    connect(m_File1, &QListWidget::currentRowChanged, this, &frmFileSel::File1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmFileSel::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFileSel::cmdCancel_Click);

    LIB_CenterForm(this, 0);
    m_results.gFileSelOK = false;
}

void frmFileSel::Drive1_Change()
{
    const QString drive = m_Drive1->currentData().toString();
    // When the index changes, Dir1_Change runs and lists the files; the box then shows the drive.
    m_Dir1->setCurrentIndex(m_dirModel.index(drive));
    m_txtPath->setText(QDir::toNativeSeparators(drive));
}

void frmFileSel::Dir1_Change()
{
    const QString directory = m_dirModel.filePath(m_Dir1->currentIndex());
    listFiles(directory);
    m_txtPath->setText(QDir::toNativeSeparators(directory));
}

void frmFileSel::File1_Click()
{
    const QListWidgetItem *item = m_File1->currentItem();
    if (item)
        m_txtPath->setText(selectedFilePath(m_directory, item->text()));
}

void frmFileSel::cmdOK_Click()
{
    m_results.gFileSelOK = true;
    // A file counts only while its row is selected. A tree or drive move empties the list, so the
    // box then holds a directory and goes to gSelDir.
    const bool fileSelected = m_File1->currentItem() && m_File1->currentItem()->isSelected();
    m_results.gSelDir = fileSelected ? QString() : m_txtPath->text();
    m_results.gSelFile = fileSelected ? m_txtPath->text() : QString();
    unload();
}

void frmFileSel::cmdCancel_Click()
{
    unload();
}

void frmFileSel::listFiles(const QString &directory)
{
    m_directory = directory;
    // Blocked so that clearing and refilling fire no File1_Click.
    const QSignalBlocker quiet(m_File1);
    m_File1->clear();
    m_File1->addItems(QDir(directory).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

void frmFileSel::unload()
{
    // A local guarded pointer lets the dialog hand itself to LIB_UnloadForm, which has it deleted
    // after a successful close.
    QPointer<QWidget> self(this);
    LIB_UnloadForm(self);
}
