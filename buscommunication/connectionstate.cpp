// connectionstate.cpp — the installed connection query; offline until the connection manager sets one.
#include "buscommunication/connectionstate.h"

#include <atomic>

namespace {

std::atomic<ConnectionQuery> installedQuery{nullptr};

}  // namespace

void SetConnectionQuery(ConnectionQuery query)
{
    installedQuery.store(query);
}

bool IsConnected()
{
    const ConnectionQuery query = installedQuery.load();
    return query != nullptr && query();
}
