#pragma once

#include "common/report/libcontext.h"

#include <QString>
#include <QStringList>

// What the set-up check tells an administrator about how the programs reach the library
// database: the storage form of catalogue records and the column it was read from, the owner
// of each table the programs read, the way the server date is read, and whether the account
// can write the upload-error table. Each line as cardsetup --show prints it.

// "编目记录存储形式：宽（Unicode）：marc_data.marc03 为 NVARCHAR2 4000 字节，属
// LIBADMIN（公共同义词）"
QString storageFormLine(const LibContext &lib);

// "表的所有者：" and one line per owner (and route), naming the tables found there.
QStringList tableOwnerLines(const LibContext &lib);

// One line per check; passed tells whether every check passed.
struct DatabaseCheckLine
{
    QString text;
    bool passed = true;
};

// The server date and the way it was read ("读自 SYS_GetServerDate", or SYSDATE and why).
DatabaseCheckLine serverDateCheck(LibContext &lib);

// Whether the account can insert into lt_up_error: one row inserted and rolled back.
DatabaseCheckLine errorTableWriteCheck(LibContext &lib);
