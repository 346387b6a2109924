#pragma once

#include <QString>
#include <QVariant>

// An SQL character literal: the value as text in single quotes with every quote doubled;
// NULL (an invalid or null QVariant) and the empty text give ''.
QString LIB_SQLQuote(const QVariant &value);

// The text with every occurrence of find replaced, searching from start (1-based; 0 means 1)
// and never inside an inserted replacement. start is left at 0.
QString LIB_Replace(const QString &text, const QString &find, const QString &replacement,
                    qint16 &start);
QString LIB_Replace(const QString &text, const QString &find, const QString &replacement);

// The part of text before the first separator; text loses that part and the separator. Without
// the separator the whole text is returned and text becomes "". No length limit.
QString GetToken(QString &text, const QString &separator);
