/*
 * Declares the controller behind IGlobal. Reads are inline and come straight from the record in
 * memory, without touching the store, while the changing methods go through the private Save. The
 * collection and the record belong together: one is where the other gets written, and both are set
 * up by the constructor.
 */
#pragma once
#include "engine/app/ServiceRegistry.h"
#include "plugins/persist/IWriteable.h"
#include "progress/GlobalData.h"
#include "progress/GlobalDataMapper.h"
#include "progress/IGlobal.h"

namespace game {

// Owns the live GlobalData record and writes it whole after every change; also the dump's "global".
class GlobalController : public IGlobal, public eng::IDisposable {
public:
    explicit GlobalController(IWriteable& writeable);
    ~GlobalController() override;

    int64_t ZeroDay() const override { return _globalData.ZeroDay; }
    bool Mute() const override { return _globalData.Mute; }
    bool Dark() const override { return _globalData.Dark; }
    int MaxValue() const override { return _globalData.MaxValue; }
    bool Progress1() const override { return _globalData.Progress1; }
    bool Progress2() const override { return _globalData.Progress2; }
    bool Progress3() const override { return _globalData.Progress3; }
    bool Progress4() const override { return _globalData.Progress4; }
    bool Progress5() const override { return _globalData.Progress5; }
    // The four can-use reads expose only whether a use is left, not how many; Spend applies the
    // same above-zero test before it takes one.
    bool PropDoubleNumCanUse() const override { return _globalData.PropDoubleNum > 0; }
    bool PropShuffleNumCanUse() const override { return _globalData.PropShuffleNum > 0; }
    bool PropFilterNumCanUse() const override { return _globalData.PropFilterNum > 0; }
    bool PropMultipleNumCanUse() const override { return _globalData.PropMultipleNum > 0; }

    void SetMute(bool mute) override;
    void SetTheme(bool dark) override;
    void SetProgress(int idx) override;
    bool FirstEntryGame() override;
    void SetMaxValue(int value) override;
    void SetNextZeroDay() override;
    bool ShowBanner() const override;
    std::array<bool, 5> GetProgress() const override;
    void UsePropShuffle() override;
    void UsePropMultiple() override;
    void UsePropFilter() override;
    void UsePropDouble() override;
    bool CheckNonePPStep() const override;
    bool AddNonePPStep() override;
    void ClearPPStep() override;

    // A reference to the live record, not a snapshot: later changes show through it, and it is
    // valid only as long as the controller.
    const GlobalData& Record() const { return _globalData; }
    void Dispose() override;

private:
    // The dump shows the newest instance; an older one going away must not take its section along.
    static inline const GlobalController* s_dumpOwner = nullptr;
    // Does nothing unless this instance is the current owner, so it can be called from both
    // Dispose and the destructor.
    void DropDumpSection();
    void Save();
    // Takes a pointer to the counter's member, so the four prop methods share one path for
    // decrement, save and event.
    void Spend(int32_t GlobalData::*count);

    Collection<GlobalData> _globalCollection;
    GlobalData _globalData;
};

}  // namespace game
