/*
 * Turns the choice of functions into algorithm objects by walking a constant table of recipes. A
 * recipe's condition is tested against the choice, and if it holds, its Create instance makes the
 * object, stores it in one member of AlgoObjects and initialises it. Several recipes may fill the
 * same member, with different data channels and names, so their conditions must exclude each
 * other. After the table is done, the driver and face objects are introduced to each other.
 * Pausing and resuming reach the existing objects through ForExisting, which passes over null
 * members.
 */
#include "adas_svc/core/algo_objects.h"

#include "platform/log.h"

namespace zq::rpc {
namespace {

using Choice = const FunctionChoice&;

struct Recipe;
using Make = void (*)(const Recipe&, Choice, const ObjectContext&, AlgoObjects&);

// Describes one possible object: when it is wanted, how it is made and which data channel and name
// it gets. `position` is passed on only for th_bsd objects; the others leave it at 0.
struct Recipe {
  bool (*wanted)(Choice);
  Make make;
  int data_channel;
  const char* name;
  const char* done_text;  // may print one number
  int position = 0;       // of a blind-spot camera
};

// The member pointer selects the slot, and the slot's element type gives the class to construct,
// so a recipe cannot put an object into a member of another type. The object is in its slot before
// Init is called.
template <auto kMember>
void Create(const Recipe& recipe, Choice choice, const ObjectContext& context,
            AlgoObjects& objects) {
  auto& object = objects.*kMember;
  using Object = typename std::remove_reference_t<decltype(object)>::element_type;
  object = std::make_shared<Object>(context.real_time, context.serial_number, recipe.data_channel,
                                    recipe.name);
  int logged = 0;
  if constexpr (std::is_same_v<Object, th_bsd>) {
    object->Init(context.executor, recipe.position);
  } else if constexpr (std::is_same_v<Object, th_dms>) {
    // The driver object gets its standard type before Init, the wrongdoing object after it. Keep
    // each order when merging these branches.
    object->SetStandardType(choice.FuncId());
    object->Init(context.executor);
    logged = choice.FuncId();
  } else if constexpr (std::is_same_v<Object, th_wrongdoing>) {
    object->Init(context.executor);
    object->SetStandardType(choice.FuncId());
    logged = choice.init.Wrd.uPro;
  } else {
    object->Init(context.executor);
  }
  // Texts without a conversion ignore the extra argument, as printf formats do. The face recipe
  // has no text and logs nothing.
  if (recipe.done_text != nullptr) ZQ_LOG_DETAIL(recipe.done_text, logged);
}

using O = AlgoObjects;

// At most one recipe per member applies. uLoadOn leads to one of three objects: the cargo bit
// wins, so cargo and water bits together give the cargo object, the water bit alone gives water
// detection, and neither gives overboard. Likewise uWrdOn picks its channel by IsExtendedCabin,
// and the two front side cameras pick theirs by IsFisheye.
constexpr Recipe kRecipes[] = {
    {[](Choice c) { return c.on.uAdasOn != 0; }, Create<&O::m_spThAdas>, DATA_CHANNEL_ADAS, "adas",
     "AlgoMng: uAdasOn"},
    {[](Choice c) { return c.on.uDmsOn != 0; }, Create<&O::m_spThDms>, DATA_CHANNEL_DSM, "dms",
     "AlgoMng: uDmsOn ,uFuncId %d"},
    {[](Choice c) { return c.init.Fid.uOn != 0; }, Create<&O::m_spThFaceid>, DATA_CHANNEL_DSM,
     "faceid", nullptr},
    {[](Choice c) { return c.on.uWrdOn && c.IsExtendedCabin(); }, Create<&O::m_spThWrd>,
     DATA_CHANNEL_DSM_BELT, "wrongdoingEx", "AlgoMng:uWrdOn,pro=%u"},
    {[](Choice c) { return c.on.uWrdOn && !c.IsExtendedCabin(); }, Create<&O::m_spThWrd>,
     DATA_CHANNEL_BELT, "wrongdoing", "AlgoMng:uWrdOn,pro=%u"},
    {[](Choice c) { return c.on.uLoadOn && c.HasCargoBit(); }, Create<&O::m_spThCarGo>,
     DATA_CHANNEL_CARGO, "Cargo", "AlgoMng: uCarGoOn"},
    {[](Choice c) { return c.on.uLoadOn && !c.HasCargoBit() && !c.HasWaterBit(); },
     Create<&O::m_spThObd>, DATA_CHANNEL_OVERBOARD, "overboard", "AlgoMng: uLoadOn"},
    {[](Choice c) { return c.on.uLoadOn && !c.HasCargoBit() && c.HasWaterBit(); },
     Create<&O::m_spThWaterDetect>, DATA_CHANNEL_WATER, "WaterDetect", "AlgoMng: Water Detect On"},
    {[](Choice c) {
       // A door needs three things: a choice that knows doors, its switch on, and a uPro of 0.
       // With any other uPro no object is made, although the door is switched on.
       return c.KnowsDoors() && c.on.uPassengerFrontOn && !c.init.PassengerFront.uPro;
     },
     Create<&O::m_spThPassengerFront>, DATA_CHANNEL_PASSENGER_FRONT, "PassengerFront",
     "AlgoMng: uPassengerFrontOn"},
    {[](Choice c) { return c.KnowsDoors() && c.on.uPassengerRearOn && !c.init.PassengerRear.uPro; },
     Create<&O::m_spThPassengerRear>, DATA_CHANNEL_PASSENGER_REAR, "PassengerRear",
     "AlgoMng: uPassengerRearOn"},
    {[](Choice c) { return c.on.uBsdRightFrontOn && c.IsFisheye(c.init.BsdRightFront); },
     Create<&O::m_spThBsdRight_front>, DATA_CHANNEL_FISHEYE_RIGHT, "bsd-right-front-fish",
     "AlgoMng: uBsdRightFrontOn Fisheye", ASI_BSD_RIGHT_FRONT},
    {[](Choice c) { return c.on.uBsdRightFrontOn && !c.IsFisheye(c.init.BsdRightFront); },
     Create<&O::m_spThBsdRight_front>, DATA_CHANNEL_BSD_RIGHT_FRONT, "bsd-right-front",
     "AlgoMng: uBsdRightFrontOn", ASI_BSD_RIGHT_FRONT},
    {[](Choice c) { return c.on.uBsdRightRearOn != 0; }, Create<&O::m_spThBsdRight_rear>,
     DATA_CHANNEL_BSD_RIGHT_REAR, "bsd-right-rear", "AlgoMng: uBsdRightRearOn", ASI_BSD_RIGHT_REAR},
    {[](Choice c) { return c.on.BsdFrontOn != 0; }, Create<&O::m_spThBsd_front>,
     DATA_CHANNEL_FISHEYE_FRONT, "bsd-front-fish", "AlgoMng:BsdFrontOn Fisheye", ASI_BSD_FRONT},
    {[](Choice c) { return c.on.BsdRearOn != 0; }, Create<&O::m_spThBsd_rear>,
     DATA_CHANNEL_FISHEYE_REAR, "bsd-rear-fish", "AlgoMng:BsdRearOn Fisheye", ASI_BSD_REAR},
    {[](Choice c) { return c.on.uBsdLeftFrontOn && c.IsFisheye(c.init.BsdLeftFront); },
     Create<&O::m_spThBsdLeft_front>, DATA_CHANNEL_FISHEYE_LEFT, "bsd-left-front-fish",
     "AlgoMng: uBsdLeftFrontOn Fisheye", ASI_BSD_LEFT_FRONT},
    {[](Choice c) { return c.on.uBsdLeftFrontOn && !c.IsFisheye(c.init.BsdLeftFront); },
     Create<&O::m_spThBsdLeft_front>, DATA_CHANNEL_BSD_LEFT_FRONT, "bsd-left-front",
     "AlgoMng: uBsdLeftFrontOn lb", ASI_BSD_LEFT_FRONT},
    {[](Choice c) { return c.on.uBsdLeftRearOn != 0; }, Create<&O::m_spThBsdLeft_rear>,
     DATA_CHANNEL_BSD_LEFT_REAR, "bsd-left-rear", "AlgoMng: uBsdLeftRearOn lf", ASI_BSD_LEFT_REAR},
};

}  // namespace

void AlgoObjects::PauseWarnings() const {
  ForExisting([](th_zq_algo& object) { object.Pause(); }, m_spThAdas, m_spThDms, BlindSpots(),
              m_spThWrd);
}

// Reaches more objects than PauseWarnings, so Resume is also called on some that were not paused
// there. The face object is in neither list.
void AlgoObjects::ResumeAll() const {
  ForExisting([](th_zq_algo& object) { object.Resume(); }, m_spThAdas, m_spThDms, m_spThWrd,
              BlindSpots(), m_spThObd, m_spThPassengerFront, m_spThPassengerRear, m_spThCarGo,
              m_spThWaterDetect);
}

void CreateAlgoObjects(Choice choice, const ObjectContext& context, AlgoObjects& objects) {
  if (choice.on.uPetrolTheft == 0) ZQ_LOG_DETAIL("AlgoMng:uPetrolTheft OFF");
  for (const Recipe& recipe : kRecipes) {
    if (recipe.wanted(choice)) recipe.make(recipe, choice, context, objects);
  }
  // Needs the whole table to be done, as both objects must exist. The links are raw pointers, so
  // neither object keeps the other alive; both belong to the same AlgoObjects.
  if (objects.m_spThDms && objects.m_spThFaceid) {
    objects.m_spThDms->SetFaceid(objects.m_spThFaceid.get());
    objects.m_spThFaceid->SetDms(objects.m_spThDms.get());
  }
}

}  // namespace zq::rpc
