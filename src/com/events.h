#pragma once
// An object's outgoing events: callers attach handlers; the object raises an
// event and every attached handler runs on the raising thread, in attach order.
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "base/variant.h"

namespace vestra::com {

class EventSource {
public:
    using Handler = std::function<void(std::string_view event, std::vector<base::Variant>& args)>;

    int connect(Handler handler) {
        handlers_.emplace(next_, std::move(handler));
        return next_++;
    }
    void disconnect(int cookie) { handlers_.erase(cookie); }

    void raise(std::string_view event, std::vector<base::Variant>& args) {
        for (auto& [cookie, handler] : handlers_) handler(event, args);
    }

private:
    std::map<int, Handler> handlers_;
    int next_ = 1;
};

}  // namespace vestra::com
