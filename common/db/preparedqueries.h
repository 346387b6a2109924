#pragma once

#include <QSqlQuery>
#include <QString>

#include <memory>
#include <unordered_map>

// The prepared statements of one database session, by their text. A run sends a handful of
// statements thousands of times with other values; each is prepared once. Bounded: a session
// that keeps sending new statements starts afresh once it holds too many. Emptied before its
// session closes.
class PreparedQueries
{
public:
    // The statement prepared from sql, or nullptr.
    QSqlQuery *find(const QString &sql) const
    {
        const auto at = m_queries.find(sql);
        return at == m_queries.end() ? nullptr : at->second.get();
    }

    QSqlQuery &keep(const QString &sql, QSqlQuery query)
    {
        if (m_queries.size() >= Limit)
            m_queries.clear();
        auto &kept = m_queries[sql];
        kept = std::make_unique<QSqlQuery>(std::move(query));
        return *kept;
    }

    void forget(const QString &sql) { m_queries.erase(sql); }
    void clear() { m_queries.clear(); }

private:
    static constexpr std::size_t Limit = 32;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
};
