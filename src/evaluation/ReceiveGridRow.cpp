#include "evaluation/ReceiveGridRow.h"

namespace varnek {

bool removeGridRow(ReceiveGridRows& rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    rows.erase(rows.begin() + row);
    return true;
}

}  // namespace varnek
