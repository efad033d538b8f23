// previewview.cpp — the preview view: the transient view of a module tab opened as a preview.
#include "ui/viewframe/previewview.h"

namespace {

PoolGroup* previewView = nullptr;

}  // namespace

PoolGroup* PreviewView() { return previewView; }

void SetPreviewView(PoolGroup* view) { previewView = view; }

void ForgetPreview() { previewView = nullptr; }
