#include "platform/core/Log.h"

int main() {
    Engine::Log::Info("Tumbler Rush");
    return 0;
}
