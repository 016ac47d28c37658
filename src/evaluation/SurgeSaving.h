#pragma once

#include "db/Database.h"

#include <cstdint>

namespace varnek {

// Copies the surges of one receive row (SURGE2TEMP, `serial` and `receiveNo`) that SURGE2 does not
// hold yet, and points the arrester's SURGE2LAST bookmark at the surge that arrived first.
//
// The surges are walked from both ends: from the last arrived backwards until one is found
// already stored, then from the first arrived forwards until one is found already stored. A
// download that repeats old surges in the middle thus adds the new ones at both ends only.
// Nothing is done, not even to the bookmark, when the row has no surges. The temporary surges
// stay. All of it is one transaction. Returns how many surges were stored; engine errors throw
// DbError.
int saveSurges(const db::Database& db, std::int64_t serial, int receiveNo);

}  // namespace varnek
