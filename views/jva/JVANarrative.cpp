// The narrative text of the JVA summary. Until it is written the narrative
// stays empty.

#include "views/jva/JVASummaryDocument.h"

void TJVASummaryDocument::GenerateNarrative() {}
