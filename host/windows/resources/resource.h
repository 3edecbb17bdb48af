// Resource ids of the Windows host.
#pragma once

#define IDI_APP_ICON 101
