// previewview.h — the preview view: the transient view of a module tab opened as a preview.
#pragma once

class PoolGroup;

// Null when no module tab is a preview.
PoolGroup* PreviewView();
void SetPreviewView(PoolGroup* view);
void ForgetPreview();
