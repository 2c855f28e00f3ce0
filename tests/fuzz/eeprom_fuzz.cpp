// A start on any EEPROM content must end with the service ready, and with a write-back that the
// next start accepts.
//
// Input: a byte of `Choice` bits, then the patches to each record that the start reads.

#include "adas_svc/params/eeprom_codec.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/params/terminal.h"

namespace fuzz {
namespace {

using namespace zq::rpc;
using test::View;

/// Checksums are beyond a fuzzer, so most inputs have them put right after the patches.
enum Choice : uint8_t { kSeal = 1, kHasDiskCopy = 2, kHasInitParams = 4, kRestore = 8 };

Bytes Image(Input& input, bool seal) {
  static const Bytes factory = test::FactoryImage();
  const Bytes image = input.Patched(factory);
  return seal && image.size() >= sizeof(EepromMagic) + sizeof(CVemla_EepromHeader)
             ? test::Sealed(image)
             : image;
}

Bytes RecordV1(Input& input) {
  CVemla_tagAlgoParamSets record{};
  record.uValid = record.ext.uValid = ASI_RECORD_VALID;
  return input.Patched(test::Raw(record));
}

Bytes PackageV2(Input& input, const Bytes& sound_data) {
  const Bytes data = input.Patched(sound_data);
  CVemla_tagEepromDataPkg head{};
  head.uCrc32 = test::BitwiseCrc(data);
  head.uDataSize = static_cast<uint32_t>(data.size());
  Bytes package = input.Patched(test::Raw(head));
  package.insert(package.end(), data.begin(), data.end());
  return package;
}

class Start : public test::Terminal {
 public:
  explicit Start(Input& input) : input_(input), choices_(input.U8()) {
    x_log_set_filter_level(X_LOG_DETAIL);  // The log formats every record.
    link_ = std::make_shared<QuickLink>();
    InstallHostLink(link_);
  }

  void TestBody() override {
    const Bytes image = Image(input_, Chosen(kSeal));
    if (image.empty()) return;  // No answer at all: the service keeps asking.
    zq::platform::RemovePath(test::kGoodCopy);
    if (Chosen(kHasDiskCopy)) test::Save(test::kGoodCopy, Image(input_, true));

    PowerOn();
    if (Chosen(kHasInitParams)) {
      manager_->MA_InitParam_Set(View(input_.Patched(test::InitParamsOf(test::FactoryImage(), 1))));
    }
    manager_->EepData_V3_Rsp(View(image));
    if (!Sent(ASI_CAPI_SYNC_EEPROM_V1_IND).empty()) AnswerAsAnOldHost();
    ExpectSoundWriteBack();

    if (!Chosen(kRestore)) return;
    manager_->MA_RestoreAlgoParam(View(Bytes(sizeof(capi_tagRESETSVCPARAM))));
    FinishLoading();
  }

 private:
  /// Without the check of the lock, which starts a thread for each message.
  struct QuickLink : Link {
    int ASI_SendMsg(E_ASI_COMMON_API_ID id, const void* data, size_t size) override {
      return FakeHostLink::ASI_SendMsg(id, data, size);
    }
  };

  bool Chosen(Choice choice) const { return (choices_ & choice) != 0; }

  void AnswerAsAnOldHost() {
    CVemla_tagAlgoParamSetsV2 algo{};
    algo.version = 1;
    algo.uValid = ASI_RECORD_VALID;
    manager_->EepData_V1_Rsp(View(RecordV1(input_)));
    if (Sent(ASI_CAPI_SYNC_EEPROM_V2_IND).empty()) return;
    manager_->EepData_V2_Algo_Rsp(View(PackageV2(input_, test::Raw(algo))));
    manager_->EepData_V2_Kt4_Rsp(View(PackageV2(input_, test::Track())));
  }

  void ExpectSoundWriteBack() {
    const Bytes stored = FinishLoading();
    ASSERT_TRUE(manager_->IsReady());
    ASSERT_EQ(stored.size(), ASI_EEPROM_SIZE);
    EXPECT_TRUE(Eep_IsV3(View(stored)) && EepV3_IsChkOK(EepV3_Extent(View(stored))));
  }

  Input& input_;
  const uint8_t choices_;
};

}  // namespace

void Run(Input& input) { Start(input).TestBody(); }

}  // namespace fuzz
