#pragma once

#include <QString>
#include <QStringList>

// The statements of an SQL script, cut at every ";" that stands outside quoted text, quoted
// names and dollar-quoted bodies ($$ ... $$ or $tag$ ... $tag$). "--" comments outside those
// are dropped; statements are trimmed and empty ones left out.
QStringList splitSqlScript(const QString &script);
