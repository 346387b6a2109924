/*
 * Keeps a bounded, mutex-guarded list of received script requests and turns it into JSON. add
 * drops the oldest entry once kCapacity are held and counts that drop, clear empties the list and
 * resets the count, and toJson converts every entry while holding the same lock.
 */
#include "requestlog.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject requestJson(const ReceivedRequest &request)
{
    QJsonObject object{{u"script"_s, request.script},
                       {u"fields"_s, QJsonArray::fromStringList(request.fields)},
                       {u"target"_s, QString::fromLatin1(request.target)}};
    // Unset fault and error keys are left out rather than written as empty strings.
    if (!request.fault.isEmpty())
        object.insert(u"fault"_s, request.fault);
    if (!request.error.isEmpty())
        object.insert(u"error"_s, request.error);
    return object;
}

} // namespace

void RequestLog::add(const ReceivedRequest &request)
{
    std::lock_guard lock(m_mutex);
    if (m_requests.size() == kCapacity) {
        m_requests.removeFirst();
        // The count covers every drop since the last clear.
        ++m_dropped;
    }
    m_requests.append(request);
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_dropped = 0;
}

QJsonObject RequestLog::toJson()
{
    std::lock_guard lock(m_mutex);
    QJsonArray requests;
    for (const ReceivedRequest &request : m_requests)
        requests.append(requestJson(request));
    return {{u"requests"_s, requests}, {u"dropped"_s, m_dropped}};
}
