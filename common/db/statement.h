#pragma once

#include <QString>
#include <QStringList>

// A statement with "?" where its values go and the values in turn. Sent with the values bound,
// so that a session parses a statement once however many readers or records it runs for, and
// no value is ever read as SQL; shown (gSQL, error reports, logs) with the values written in.
struct Statement
{
    QString sql;
    QStringList values;

    // The statement with each "?" outside a literal replaced by its value as an SQL literal.
    QString text() const;
};
