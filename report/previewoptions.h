#pragma once

// How the report shows itself in a preview. Zoom applies in ZoomMode Default.
enum ReportZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };

// Buttons of the kit's preview window. The window offers print, zoom, find, page
// setup and the page navigator; the other flags are kept with the template.
enum PreviewButton : unsigned {
    pbPrint = 1u << 0,
    pbLoad = 1u << 1,
    pbSave = 1u << 2,
    pbExport = 1u << 3,
    pbZoom = 1u << 4,
    pbFind = 1u << 5,
    pbOutline = 1u << 6,
    pbPageSetup = 1u << 7,
    pbTools = 1u << 8,
    pbEdit = 1u << 9,
    pbNavigator = 1u << 10,
    pbExportQuick = 1u << 11,
    pbNoFullScreen = 1u << 12,
};

struct ReportPreviewOptions
{
    ReportZoomMode ZoomMode = zmDefault;
    double Zoom = 1.0;
    unsigned Buttons
        = pbPrint | pbZoom | pbFind | pbOutline | pbPageSetup | pbTools | pbEdit | pbNavigator | pbExportQuick;

    bool has(PreviewButton button) const { return (Buttons & button) != 0; }
    void set(PreviewButton button, bool on) { Buttons = on ? (Buttons | button) : (Buttons & ~unsigned(button)); }

    friend bool operator==(const ReportPreviewOptions &, const ReportPreviewOptions &) = default;
};
