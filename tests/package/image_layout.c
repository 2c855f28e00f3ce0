/* The installed headers give the parameter image the layout that docs/parameter-image.md tables,
 * to a host written in C. Compiling this file is the check. */

#include <stddef.h>

#include "adas/parameter_image.h"

#define AT(offset, field) _Static_assert(offsetof(Cvemla_EepromDataV3, field) == (offset), #field)

AT(0, magic);
AT(4, header.version);
AT(6, header.restore_count);
AT(8, header.sync_seq);
AT(12, header.client_seq);
AT(16, header.first_sync_date);
AT(25, header.last_sync_source);
AT(26, header.payload_size);
AT(28, header.payload_crc);
AT(32, payload.warn);
AT(88, payload.adas_cam);
AT(96, payload.wid_map);
AT(104, payload.bsd);
AT(656, payload.ext);
AT(696, payload.algo_inter);
AT(776, payload.overload);
AT(812, payload.algo_crc);
AT(876, payload.track);
AT(1132, payload.bsd_camera);
AT(1448, payload.dua_high);
AT(1660, payload.ext2);
AT(1728, payload.ext8103);
AT(1864, payload.speed2);
AT(1912, payload.water_regions);
AT(1936, payload.water_conf);
_Static_assert(sizeof(Cvemla_EepromDataV3) == 1944, "the image");
_Static_assert(sizeof(Cvemla_EepromDataV3) <= ASI_EEPROM_SIZE, "the room for it");

/* Six blind-spot cameras of 92 and of 48 bytes each. */
_Static_assert(sizeof(((Cvemla_EepromDataV3*)0)->payload.bsd) == 6 * 92, "bsd");
_Static_assert(sizeof(((Cvemla_EepromDataV3*)0)->payload.bsd_camera) == 6 * 48, "bsd_camera");

/* The notification holds bytes 4 to 1911 of the image at offset 8. */
_Static_assert(offsetof(capi_tagSvcParamNotify, header) == 8, "notified header");
_Static_assert(offsetof(capi_tagSvcParamNotify, payload) ==
                   offsetof(Cvemla_EepromDataV3, payload) + 4,
               "notified payload");
