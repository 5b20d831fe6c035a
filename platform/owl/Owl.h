#pragma once

// The whole window layer: windows, drawing, documents and views, menus,
// dialogs, controls, the clipboard and the cursor.

#include "platform/owl/Application.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "platform/owl/EventHandler.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"
