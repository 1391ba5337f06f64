#pragma once

#include <memory>

struct TWorkspaceContext;
class TAdvParamView;
class TDeviceCmd_39_R;

// What the document holds when the advanced parameters are downloaded: the
// values the window shows, where a value the door station needs and the
// document lacks (an unlock code, the input mode) is read from the door
// station after the user agrees; or a device file alone, where every value
// written that the file does not carry is the door station's own, read
// first.
enum class TAdvDocument { Shown, DeviceFileOnly };

// The Advance page: the door station's options, codes and counters, read
// with 0x39 and written with 0x40. Its fields are the rows of AdvRows()
// (device/param_fields.h).
class TAdvParamPage {
public:
    explicit TAdvParamPage(TWorkspaceContext &Context);
    void SetView(TAdvParamView &View) { FView = &View; }

    void ShowAdvParams();
    void CollectAdvParams();

    void Btn_ResetAdvParamsClick();
    // Collects, then downloads what the window shows (TAdvDocument::Shown)
    // when a device is linked. No to the question sends nothing.
    void Btn_AdvParameterDownloadClick();
    // The advanced download of the window and of vzr40ctl, on the record:
    // the missing values read, the group written, "Download success!".
    void DownloadAdvParams(TAdvDocument Document);
    // The Upload step: every value of the door station into the record.
    void ReadAdvParams();
    // Refuses byte texts that do not fit the layout before anything is sent.
    void WriteAdvParams();

private:
    TAdvParamView &View();
    std::unique_ptr<TDeviceCmd_39_R> ReadReply();

    TWorkspaceContext &FContext;
    TAdvParamView *FView = nullptr;
};
