/*
 * Gathers every harness under its name in one table, built on first call and returned by reference
 * to each caller.
 */
#include "FuzzTargets.h"

namespace varnek::fuzz {

const std::vector<Target>& targets() {
    // A function-local static, so the table is built once and every caller gets the same vector.
    static const std::vector<Target> all = {
        {"link_escaped", linkEscaped},
        {"link_marked", linkMarked},
        {"resistive_record", resistiveRecord},
        {"total_record", totalRecord},
        {"surge_block", surgeBlock},
        {"receive_dialogue", receiveDialogue},
        {"setup_entry", setupEntry},
        {"template_expansion", templateExpansion},
        {"archive", archive},
        {"paradox_table", paradoxTable},
        {"pg_copy", pgCopy},
    };
    return all;
}

}  // namespace varnek::fuzz
