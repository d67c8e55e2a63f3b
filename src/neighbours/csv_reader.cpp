// Placeholder: replaced by the reader it names.
#include "neighbours/neighbour_table.h"
