// A diagnostic walk over a whole vector database that prints one "DBG: ..." line on standard
// output for every broken invariant (chain links, chain kinds, field ranges, the two-way links
// between junctions, links, owners, curves, crossovers, polylines and linestyles). It changes
// nothing. It runs only while the error-site record is set; otherwise every check answers 1.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/vector_records.h"

// The record the junction processing was working on when it raised an internal error, and the
// site (1 or 2) that raised it.
struct ErrorSiteRecord {
  int site;
  VrRecord* record;
};

ErrorSiteRecord VrErrorSite();
void VrSetErrorSite(int site, VrRecord* record);
// The runs clear it when they start, so a failed run never switches the checks on in a later one.
void VrClearErrorSite();

// 1 when the handle has no object; otherwise the check of the handle's database at strictness
// 350, or 351 once its junctions are processed. A finding is also logged as a warning. The
// caller's source name and line are not used.
int DBG_vr_data_consistent(const char* source, int line, VrDatabaseHandle* handle);
// The same at the strictness given, without the log record.
int DBG_vr_data_consistent_level(VrDatabaseHandle* handle, int strictness);
// The whole check of the current database; at strictness 214 and below a link that its junction
// references once too often is a finding as well. 1 when nothing was found.
int DBG_vr_check(int strictness);
// Only the back links from junctions to the records they reference, on the current database.
int DBG_check_back_links();
// Only the previous links of the object list and of every chain.
int DBG_check_chains();
// Reference i of a blob or node; any other record is internal error 57 and answers null.
VrRecord* DBG_Get_topo_ref(VrRecord* junction, int i);
int DBG_stub();
