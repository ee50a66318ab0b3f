// The precompiled header of the native peers: wx, GTK and WebKitGTK.
#pragma once

#include <wx/wx.h>
#include <wx/apptrait.h>
#include <wx/artprov.h>
#include <wx/dateevt.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/textdlg.h>
#include <wx/tokenzr.h>
#include <wx/colordlg.h>
#include <wx/datectrl.h>
#include <wx/dirdlg.h>
#include <wx/dcbuffer.h>
#include <wx/evtloop.h>
#include <wx/listctrl.h>
#include <wx/popupwin.h>
#include <wx/rawbmp.h>
#include <wx/region.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/filedlg.h>
#include <wx/printdlg.h>
#include <wx/stdpaths.h>
#include <wx/stockitem.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
