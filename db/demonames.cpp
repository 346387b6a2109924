/*
 * Builds a demo personal name from two fixed lists: a surname, which may itself be two characters,
 * then one given-name character and, on about 70 of 100 calls, a second one.
 */
#include "demonames.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList Surnames{
    u"王"_s, u"李"_s, u"张"_s, u"刘"_s, u"陈"_s, u"杨"_s, u"黄"_s, u"赵"_s,   u"吴"_s,   u"周"_s,
    u"徐"_s, u"孙"_s, u"马"_s, u"朱"_s, u"胡"_s, u"郭"_s, u"何"_s, u"林"_s,   u"罗"_s,   u"梁"_s,
    u"宋"_s, u"郑"_s, u"谢"_s, u"韩"_s, u"唐"_s, u"冯"_s, u"邓"_s, u"欧阳"_s, u"司马"_s, u"钟"_s};

const QStringList GivenNameCharacters{
    u"伟"_s, u"芳"_s, u"娜"_s, u"敏"_s, u"静"_s, u"丽"_s, u"强"_s, u"磊"_s, u"军"_s, u"洋"_s,
    u"勇"_s, u"艳"_s, u"杰"_s, u"娟"_s, u"涛"_s, u"明"_s, u"超"_s, u"秀"_s, u"霞"_s, u"平"_s,
    u"刚"_s, u"桂"_s, u"英"_s, u"华"_s, u"建"_s, u"国"_s, u"文"_s, u"晓"_s, u"红"_s, u"玉"_s,
    u"嘉"_s, u"怡"_s, u"梓"_s, u"涵"_s, u"浩"_s, u"宇"_s, u"子"_s, u"轩"_s, u"欣"_s, u"然"_s,
    u"思"_s, u"源"_s, u"雨"_s, u"婷"_s, u"博"_s, u"志"_s, u"鹏"_s, u"慧"_s, u"琳"_s, u"瑶"_s};

} // namespace

QString demoPersonName(DemoRandom &random)
{
    // One draw per statement: the order of operands of + is unspecified.
    QString name = random.pick(Surnames);
    name += random.pick(GivenNameCharacters);
    // A name takes three draws, or four when this chance succeeds, so every later name from the
    // same generator depends on this outcome.
    if (random.chance(70))
        name += random.pick(GivenNameCharacters);
    return name;
}
