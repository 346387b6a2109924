#pragma once

#include "marc/indexparameters.h"

#include <QList>
#include <QString>

#include <utility>

// Selected rows as the index parameter statements return them.

// marc_idx_grp, marc_idx_grp_name, stopword_flag, marc_field: one row per (group, field list),
// named "name <group>", flag 1.
SelectResult indexFieldRows(const QList<std::pair<QString, QString>> &groupsAndFields);

// stopword_cont, stopword_type: count rows "stop 0", "stop 1", ...
SelectResult stopwordRows(int count);

// Rows for a complete load: the given use-type-1 rows of MARC type 0, four stop words, nothing
// else.
IndexParameterRows indexRowsForType0(const QList<std::pair<QString, QString>> &groupsAndFields);
