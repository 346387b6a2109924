/*
 * Builds every control of the main window and lays them out. buildMarcDataControls puts a vertical
 * column on the window and fills it from top to bottom with the parameter group, the settings
 * group, the status panel and the button row. Each helper writes the widgets it makes into the
 * shared MarcDataControls, so the caller gets every pointer back. Widgets are created with the
 * window, a group or the panel as parent, so Qt deletes them with it. Layouts made without a
 * parent are taken over when they are added to a parent layout.
 */
#include "marcdatalayout.h"

#include "sectiontimeedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace cardsync {

namespace {

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression; the template keeps the concrete widget type for the caller.
template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel *label(QWidget *parent, const QString &name, const QString &caption)
{
    return named(new QLabel(caption, parent), name);
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = named(new QPushButton(caption, parent), name);
    // Every button gets at least 96 pixels, so short captions don't give buttons of different
    // widths.
    button->setMinimumWidth(96);
    return button;
}

// A counter's value: right-aligned in a column wide enough for large counts.
QLabel *counter(QWidget *parent, const QString &name, const QString &initial)
{
    QLabel *value = label(parent, name, initial);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(110);
    // font() hands back a copy; the bold weight takes effect only once it is set back on the
    // label.
    QFont font = value->font();
    font.setBold(true);
    value->setFont(font);
    return value;
}

// The summary's captions line up when a Chinese character is exactly two blanks wide, as in
// these monospaced fonts.
QFont summaryFont(QFont font)
{
    // The families are tried in order, and the Monospace hint lets Qt fall back to some other
    // fixed-width font when none of the three is installed.
    font.setFamilies({u"NSimSun"_s, u"Noto Sans Mono CJK SC"_s, u"WenQuanYi Zen Hei Mono"_s});
    font.setStyleHint(QFont::Monospace);
    return font;
}

QGroupBox *parameterGroup(QWidget *window, MarcDataControls &c)
{
    auto *group = new QGroupBox(u"通用证参数"_s, window);
    c.imgOn = label(group, u"imgOn"_s, QString());
    // Aligned to the top, the image stays beside the first line when the summary next to it runs
    // to several lines.
    c.imgOn->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    c.lblParam = label(group, u"lblParam"_s, QString());
    // The summary can be selected with the mouse so it can be copied; in the row below it takes
    // all the spare width (stretch 1).
    c.lblParam->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.lblParam->setFont(summaryFont(c.lblParam->font()));
    auto *row = new QHBoxLayout(group);
    row->addWidget(c.imgOn);
    row->addWidget(c.lblParam, 1);
    return group;
}

QGroupBox *settingsGroup(QWidget *window, MarcDataControls &c)
{
    auto *group = new QGroupBox(u"同步设置"_s, window);
    c.chkAuto = named(new QCheckBox(u"定时同步"_s, group), u"chkAuto"_s);
    c.Label1[1] = label(group, u"Label1_1"_s, u"同步定时时间："_s);
    c.dtpAuto = named(new SectionTimeEdit(group), u"dtpAuto"_s);
    c.dtpAuto->setDisplayFormat(u"HH:mm:ss"_s);
    c.chkOut = named(new QCheckBox(u"包含已注销读者"_s, group), u"chkOut"_s);
    c.Label2 = label(group, u"Label2"_s, u"最后同步时间："_s);
    c.txtLastSyn = named(new QLineEdit(group), u"txtLastSyn"_s);
    c.txtLastSyn->setPlaceholderText(u"yyyy-mm-dd"_s);
    c.Label1[0] = label(group, u"Label1_0"_s, u"限定某馆（8位馆代码，空即不限)："_s);
    c.txtLib = named(new QLineEdit(group), u"txtLib"_s);
    c.cmdSave = button(group, u"cmdSave"_s, u"保存参数(&H)"_s);

    auto *grid = new QGridLayout(group);
    // Column 3 holds nothing and takes all the spare width, which pushes the save button in column
    // 4 to the right edge while columns 0 to 2 keep their natural widths.
    grid->setColumnStretch(3, 1);
    grid->setHorizontalSpacing(12);
    grid->addWidget(c.chkAuto, 0, 0);
    grid->addWidget(c.Label1[1], 0, 1, Qt::AlignRight);
    grid->addWidget(c.dtpAuto, 0, 2);
    grid->addWidget(c.chkOut, 1, 0);
    grid->addWidget(c.Label2, 1, 1, Qt::AlignRight);
    grid->addWidget(c.txtLastSyn, 1, 2);
    // The library caption spans columns 0 and 1 (one row, two columns) and is right-aligned, so it
    // ends next to txtLib in column 2, as the captions above end next to their fields.
    grid->addWidget(c.Label1[0], 2, 0, 1, 2, Qt::AlignRight);
    grid->addWidget(c.txtLib, 2, 2);
    grid->addWidget(c.cmdSave, 2, 4);
    return group;
}

QGridLayout *counterRows(QWidget *panel, MarcDataControls &c)
{
    c.lblInfo[0] = label(panel, u"lblInfo_0"_s, u"上载借阅记录数"_s);
    c.lblInfo[1] = label(panel, u"lblInfo_1"_s, u"实际处理读者数"_s);
    c.lblInfo[2] = label(panel, u"lblInfo_2"_s, u"上载历史记录数"_s);
    c.lblInfo[3] = label(panel, u"lblInfo_3"_s, u"清理还书记录数"_s);
    c.lblInfo[4] = label(panel, u"lblInfo_4"_s, u"目前处理读者"_s);
    c.lblTotalNum = counter(panel, u"lblTotalNum"_s, u"0"_s);
    c.lblTimeUsePerMarc = counter(panel, u"lblTimeUsePerMarc"_s, u"0"_s);
    c.lblTimeUseTotal = counter(panel, u"lblTimeUseTotal"_s, u"0"_s);
    c.lblHist = counter(panel, u"lblHist"_s, u"0"_s);
    c.lblErrNum = counter(panel, u"lblErrNum"_s, u"0"_s);
    c.lblFailInfo = label(panel, u"lblFailInfo"_s, u"处理失败读者数"_s);
    c.lblFailNum = counter(panel, u"lblFailNum"_s, u"0"_s);

    // This table decides which caption each counter shows under; captions are not taken in index
    // order, e.g. row 0 is lblInfo[1] with lblTotalNum and row 1 is lblInfo[0] with
    // lblTimeUsePerMarc.
    const std::array<std::pair<QLabel *, QLabel *>, 6> rows{{
        {c.lblInfo[1], c.lblTotalNum},
        {c.lblInfo[0], c.lblTimeUsePerMarc},
        {c.lblInfo[3], c.lblTimeUseTotal},
        {c.lblInfo[2], c.lblHist},
        {c.lblInfo[4], c.lblErrNum},
        {c.lblFailInfo, c.lblFailNum},
    }};
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    // The empty stretched column 2 keeps captions and counters at their natural widths on the left
    // instead of spreading them across the panel.
    grid->setColumnStretch(2, 1);
    for (int row = 0; row < int(rows.size()); ++row) {
        grid->addWidget(rows[row].first, row, 0);
        grid->addWidget(rows[row].second, row, 1);
    }
    return grid;
}

QHBoxLayout *timesRow(QWidget *panel, MarcDataControls &c)
{
    c.lblFileName = label(panel, u"lblFileName"_s, QString());
    c.lblStartTime = label(panel, u"lblStartTime"_s, u"00:00:00"_s);
    c.lblStartTime->setToolTip(u"开始时间"_s);
    c.lblNowTime = label(panel, u"lblNowTime"_s, u"00:00:00"_s);
    c.lblNowTime->setToolTip(u"当前时间"_s);
    auto *row = new QHBoxLayout;
    // The file name takes the spare width, which keeps the start time, dash and current time
    // together at the right.
    row->addWidget(c.lblFileName, 1);
    row->addWidget(c.lblStartTime);
    row->addWidget(new QLabel(u"—"_s, panel));
    row->addWidget(c.lblNowTime);
    return row;
}

QHBoxLayout *statusRow(QWidget *panel, MarcDataControls &c)
{
    c.lblTitle = label(panel, u"lblTitle"_s, u"转换状态："_s);
    c.lblStat = named(new ClickableLabel(panel), u"lblStat"_s);
    c.lblStat->setToolTip(u"单击隐藏窗口"_s);
    // lblStat is at least as tall as the caption beside it, whatever it shows.
    c.lblStat->setMinimumHeight(c.lblTitle->sizeHint().height());
    auto *row = new QHBoxLayout;
    row->addWidget(c.lblTitle);
    row->addWidget(c.lblStat, 1);
    return row;
}

QGroupBox *statusPanel(QWidget *window, MarcDataControls &c)
{
    c.picStatus = named(new QGroupBox(u"运行状态"_s, window), u"picStatus"_s);
    // The same group seen as a plain QWidget, the parent the row helpers expect.
    QWidget *panel = c.picStatus;
    // Nothing writes to this one; it keeps its place among the progress labels unseen.
    c.lblOverInfo = label(panel, u"lblOverInfo"_s, QString());
    c.lblOverInfo->hide();
    c.prgReaders = named(new QProgressBar(panel), u"prgReaders"_s);
    // A range of 0 to 1 at value 0 shows an empty bar; with 0 to 0 QProgressBar would show a busy
    // indicator instead. The "0/0" text replaces the percentage until a run sets its own.
    c.prgReaders->setRange(0, 1);
    c.prgReaders->setValue(0);
    c.prgReaders->setFormat(u"0/0"_s);

    // Top to bottom: times, counters, progress bar, status line; passing the panel makes this the
    // panel's layout.
    auto *column = new QVBoxLayout(panel);
    column->addLayout(timesRow(panel, c));
    column->addLayout(counterRows(panel, c));
    column->addWidget(c.prgReaders);
    column->addLayout(statusRow(panel, c));
    return c.picStatus;
}

QHBoxLayout *buttonRow(QWidget *window, MarcDataControls &c)
{
    c.cmdImport = button(window, u"cmdImport"_s, u"导入(&T)"_s);
    c.cmdImport->setDefault(true);
    c.cmdHide = button(window, u"cmdHide"_s, u"隐藏(&H)"_s);
    c.cmdExit = button(window, u"cmdExit"_s, u"退出(&X)"_s);
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the three buttons to the right edge.
    row->addStretch();
    row->addWidget(c.cmdImport);
    row->addWidget(c.cmdHide);
    row->addWidget(c.cmdExit);
    return row;
}

} // namespace

MarcDataControls buildMarcDataControls(QWidget *window)
{
    // The braces zero every pointer; the four helpers below then set each field.
    MarcDataControls c{};
    window->setMinimumWidth(600);
    auto *column = new QVBoxLayout(window);
    column->addWidget(parameterGroup(window, c));
    column->addWidget(settingsGroup(window, c));
    // Stretch factor 1 gives all extra height to the status panel; the groups above and the button
    // row keep their natural heights.
    column->addWidget(statusPanel(window, c), 1);
    column->addLayout(buttonRow(window, c));
    return c;
}

} // namespace cardsync
