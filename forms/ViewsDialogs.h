#pragma once
// The windows of the views and the search for the data windows: the view editor on the
// window's present state, the views manager, and the search dialog of the active field.

class TFormsHost;

// Fills the host's ShowViewEditor, ShowViewsManager and SearchActiveField.
void RegisterViewsDialogs(TFormsHost &host);
