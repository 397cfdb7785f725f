#pragma once
// The main window's local server (TForm1::IdHTTPServer1) and what it hands over.
#include "core/LocalHttpServer.h"
