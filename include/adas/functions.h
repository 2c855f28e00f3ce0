/* The host's choice of functions. The service keeps both records and the algorithm layer starts
 * its channels from them. Little-endian, no gaps. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

typedef struct CVemla_AlgoFunc {
  uint8_t uOn;
  uint8_t uChannel; /* the camera's number on the terminal */
  uint8_t uPro;     /* properties: bits that the function's line below names. Face
                     * identification's bit 0 decides from version 20 whether it notices a change
                     * of driver at all, and so whether indication 215 comes; alarm 23 comes only
                     * below version 20, or without a valid record. docs/host-integration.md has
                     * the modes. */
  uint8_t uReserved;
} CVemla_AlgoFunc;

typedef struct CVemla_tagAlgoInitParam {
  uint16_t uVersion;
  uint8_t uValid; /* 0x55 */
  uint8_t uSize;
  uint8_t DeviceType;
  uint8_t AlgoSupplier;
  uint8_t FuncId; /* regional alarm rules: 1, 2 or 3 */
  uint8_t ProductModel;
  uint8_t uReserved;
  uint8_t DmsCalibMode;  /* 0 by the layer, 1 by the service, 2 manual */
  uint8_t AdasCalibMode; /* 1: calibrate automatically at start */
  uint8_t BsdCalibMode;  /* 1: force the default regions; from version 18 */
  CVemla_AlgoFunc Adas;
  CVemla_AlgoFunc Dms; /* bit 0 separate distraction warnings, bit 1 blink rule */
  CVemla_AlgoFunc Fid; /* bit 0 driver-change detection, bit 1 no pictures in the database */
  CVemla_AlgoFunc Wrd; /* cabin misconduct; 1: the extended variant */
  CVemla_AlgoFunc Obd; /* load; bit 1 cargo box, bit 2 water tank, neither: overboard */
  /* Blind spot: bit 0 fisheye lens, bit 1 warn of class 1, bit 2 of classes 2 to 6. */
  CVemla_AlgoFunc BsdFront;
  CVemla_AlgoFunc BsdRear;
  CVemla_AlgoFunc BsdRightFront;
  CVemla_AlgoFunc BsdRightRear;
  CVemla_AlgoFunc BsdLeftFront;
  CVemla_AlgoFunc BsdLeftRear;
  CVemla_AlgoFunc Fusion360; /* from version 17 */
  uint8_t FuncProp; /* from version 19. 1: no blind-spot alarm at rest; 2: keep alarm times */
  uint8_t uSpare[3];
  /* From version 21. Doors: 0 passenger flow, bit 0 face counting. */
  CVemla_AlgoFunc DmsRear;
  CVemla_AlgoFunc PassengerFront;
  CVemla_AlgoFunc PassengerRear;
  CVemla_AlgoFunc HeadBlur;
  CVemla_AlgoFunc WaterTank; /* from version 22 */
  uint8_t BlinkType;         /* from version 23 */
  uint8_t uSpare2[3];
  CVemla_AlgoFunc PetrolTheft; /* from version 24 */
} CVemla_tagAlgoInitParam;
ADAS_ASSERT_SIZE(CVemla_tagAlgoInitParam, 92);

/* Which functions run: those the host asked for and whose models are present. */
typedef struct _AlgoSwitchParms {
  uint8_t uAdasOn;
  uint8_t uDmsOn;
  uint8_t uFidOn;
  uint8_t uWrdOn;
  uint8_t uLoadOn;
  uint8_t uBsdRightFrontOn;
  uint8_t uBsdLeftFrontOn;
  uint8_t uBsdRightRearOn;
  uint8_t uBsdLeftRearOn;
  uint8_t BsdFrontOn;
  uint8_t BsdRearOn;
  uint8_t uVersion;
  uint8_t F360; /* from version 17 */
  /* From version 21: */
  uint8_t DmsR;
  uint8_t uPassengerFrontOn;
  uint8_t uPassengerRearOn;
  uint8_t HeadBlur;
  uint8_t WT;      /* water tank */
  uint8_t uDmsPro; /* bit 2 of the driver-monitoring properties */
  uint8_t uPetrolTheft;
  uint8_t uReserved;
} _AlgoSwitchParms;
ADAS_ASSERT_SIZE(_AlgoSwitchParms, 21);
