// The sign and packed-decimal codes of "adas/sign_codes.h" and "adas/packed_decimal.h", for a
// host.

#include "adas/packed_decimal.h"
#include "adas/sign_codes.h"
#include "src/common/text_edit.h"
#include "src/common/tsr_codes.h"

int ConvertTsrType(int classifier_class) { return qm::ConvertTsrType(classifier_class); }

int BCDToInt(const uint8_t* bcd, int type) { return bcd == nullptr ? -1 : qm::BCDToInt(bcd, type); }
