#pragma once

// The Firebird client library, loaded when the first database or service
// is attached rather than when the program starts: a program that shows
// its main window before it opens its database does not wait for the
// client (and the embedded engine's own libraries) first. This layer calls
// the client's functions through the forwarders below, which take the
// library's own declarations (ibase.h) for their types.

#include <ibase.h>

namespace IBPP::client {

// Loads the client library once; throws LogicException naming the library
// and the loader's reason when it cannot be loaded.
void Load();
// Whether the library was loaded.
bool Loaded();
// The address of the client's function `name`, loading the library on
// first use; throws LogicException when the library or the function is
// missing.
void* Entry(const char* name);

// Each forwarder calls the client's function of its name with the
// arguments as given (the variadic ones included).
#define CLY_FB_FORWARD(name)                                                                       \
    template <class... Args> auto name(Args... args) {                                             \
        static const auto function = reinterpret_cast<decltype(&::name)>(Entry(#name));            \
        return function(args...);                                                                  \
    }

CLY_FB_FORWARD(fb_interpret)
CLY_FB_FORWARD(fb_shutdown)
CLY_FB_FORWARD(fb_shutdown_callback)
CLY_FB_FORWARD(isc_attach_database)
CLY_FB_FORWARD(isc_blob_info)
CLY_FB_FORWARD(isc_cancel_blob)
CLY_FB_FORWARD(isc_close_blob)
CLY_FB_FORWARD(isc_commit_retaining)
CLY_FB_FORWARD(isc_commit_transaction)
CLY_FB_FORWARD(isc_create_blob2)
CLY_FB_FORWARD(isc_create_database)
CLY_FB_FORWARD(isc_database_info)
CLY_FB_FORWARD(isc_detach_database)
CLY_FB_FORWARD(isc_drop_database)
CLY_FB_FORWARD(isc_dsql_allocate_statement)
CLY_FB_FORWARD(isc_dsql_describe)
CLY_FB_FORWARD(isc_dsql_describe_bind)
CLY_FB_FORWARD(isc_dsql_execute)
CLY_FB_FORWARD(isc_dsql_execute2)
CLY_FB_FORWARD(isc_dsql_execute_immediate)
CLY_FB_FORWARD(isc_dsql_fetch)
CLY_FB_FORWARD(isc_dsql_free_statement)
CLY_FB_FORWARD(isc_dsql_prepare)
CLY_FB_FORWARD(isc_dsql_sql_info)
CLY_FB_FORWARD(isc_get_segment)
CLY_FB_FORWARD(isc_open_blob2)
CLY_FB_FORWARD(isc_put_segment)
CLY_FB_FORWARD(isc_rollback_transaction)
CLY_FB_FORWARD(isc_service_attach)
CLY_FB_FORWARD(isc_service_detach)
CLY_FB_FORWARD(isc_service_query)
CLY_FB_FORWARD(isc_service_start)
CLY_FB_FORWARD(isc_sqlcode)
CLY_FB_FORWARD(isc_start_transaction)
CLY_FB_FORWARD(isc_vax_integer)

#undef CLY_FB_FORWARD

} // namespace IBPP::client
