#include "platform/inet/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/inet/worker_pool.h"

namespace vestra::platform::inet {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

// How long, and how much, a refused client's further bytes are read and dropped.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr size_t kLingerBytes = 1024 * 1024;
constexpr size_t kReadChunk = 4096;
// A pause before accepting again when the process has no descriptor to give.
constexpr auto kAcceptPause = std::chrono::milliseconds(50);

const char* refusal_text(int status) {
    switch (status) {
        case 400: return "bad request";
        case 405: return "method not allowed";
        case 414: return "request line too long";
        case 431: return "request head too large";
        default: return "busy";
    }
}

// The address a client is counted by: an IPv4 client of an IPv6 listener as IPv4.
std::string client_key(const net::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

}  // namespace

struct HttpServer::Impl {
    Impl(ServerSettings s, Handler h, Refused r)
        : settings(std::move(s)), handler(std::move(h)), refused(std::move(r)), workers(settings.workers) {}

    // True when the client may open one more connection (it is then counted).
    bool admit(const std::string& client) {
        const std::lock_guard lock(counts_mutex);
        size_t& open = counts[client];
        if (open >= settings.connections_per_address) {
            if (open == 0) counts.erase(client);
            return false;
        }
        ++open;
        return true;
    }
    void release(const std::string& client) {
        const std::lock_guard lock(counts_mutex);
        const auto it = counts.find(client);
        if (it != counts.end() && --it->second == 0) counts.erase(it);
    }
    void tell_refused(const std::string& peer, std::string_view target, int status) const {
        if (refused) refused(peer, target, status);
    }
    void accept();

    const ServerSettings settings;
    const Handler handler;
    const Refused refused;
    std::mutex counts_mutex;
    std::unordered_map<std::string, size_t> counts;
    WorkerPool workers;
    // Declared after what connections use: pending handlers (and the connections
    // they hold) go with the context.
    net::io_context io;
    tcp::acceptor acceptor{io};
    net::steady_timer accept_pause{io};
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpServer::Impl& server, tcp::socket socket, std::string peer, std::string client, bool counted)
        : server_(server),
          stream_(std::move(socket)),
          buffer_(server.settings.limits.head),
          peer_(std::move(peer)),
          client_(std::move(client)),
          counted_(counted) {}
    ~Connection() {
        if (counted_) server_.release(client_);
    }

    void start() {
        if (!counted_) return refuse(503, {});
        begin_head();
    }

private:
    const HeadLimits& limits() const { return server_.settings.limits; }

    // A kept connection waits for its next request's first byte without a worker.
    void await_next() {
        if (buffer_.size() > 0) return begin_head();
        stream_.expires_after(server_.settings.idle_wait);
        stream_.async_read_some(buffer_.prepare(kReadChunk),
                                [self = shared_from_this()](error_code ec, size_t n) {
                                    if (ec) return self->close();
                                    self->buffer_.commit(n);
                                    self->begin_head();
                                });
    }

    void begin_head() {
        started_ = std::chrono::steady_clock::now();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits().head));
        stream_.expires_after(server_.settings.head_wait);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](error_code ec, size_t) { self->on_head(ec); });
    }

    // 414 while the request line has not ended within its limit, else 431.
    int too_large_status() const {
        const auto data = buffer_.data();
        const size_t look = std::min(data.size(), limits().request_line + 2);
        const bool line_ended = std::memchr(data.data(), '\n', look) != nullptr;
        return line_ended ? 431 : 414;
    }

    void on_head(error_code ec) {
        if (ec == beast::error::timeout) {
            server_.tell_refused(peer_, {}, 408);
            return close();
        }
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return refuse(too_large_status(), {});
        if (ec == http::error::end_of_stream || ec == net::error::eof) return close();
        if (ec && ec.category() == http::make_error_code(http::error::bad_method).category()) return refuse(400, {});
        if (ec) return close();

        const auto& request = parser_->get();
        const std::string_view target(request.target().data(), request.target().size());
        if (target.size() > limits().request_line) return refuse(414, {});
        size_t headers = 0;
        for (const auto& field : request) {
            if (++headers > limits().headers || field.name_string().size() + field.value().size() + 2 > limits().header_line)
                return refuse(431, target);
        }
        // A GET has no body: one that claims one could pass a second request off as
        // its body.
        if (request.count(http::field::content_length) || request.count(http::field::transfer_encoding))
            return refuse(400, target);
        if (request.method() != http::verb::get) return refuse(405, target, false);

        stream_.expires_never();
        // The answer goes out once the worker is free again: a client that sends its
        // next request as soon as it reads this answer never finds the worker busy.
        auto reply = std::make_shared<Reply>();
        const bool taken = server_.workers.try_run(
            [self = shared_from_this(), reply] { *reply = self->serve(); },
            [self = shared_from_this(), reply] {
                net::post(self->stream_.get_executor(), [self, reply] {
                    self->answer(std::move(*reply), self->parser_->get().keep_alive());
                });
            });
        if (!taken) refuse(503, target);
    }

    // On a worker thread.
    Reply serve() {
        const auto& request = parser_->get();
        const std::string_view target(request.target().data(), request.target().size());
        try {
            return server_.handler(Request{target, peer_, started_});
        } catch (const std::exception&) {
            return Reply{500, "error", "text/plain", {}};
        }
    }

    static Reply refusal_reply(int status) {
        Reply reply{status, refusal_text(status), "text/plain", {}};
        if (status == 405) reply.headers.emplace_back("Allow", "GET");
        if (status == 503) reply.headers.emplace_back("Retry-After", "1");
        return reply;
    }

    // `closes`: nothing more is read from the connection as a request.
    void refuse(int status, std::string_view target, bool closes = true) {
        server_.tell_refused(peer_, target, status);
        closing_ = closes;
        answer(refusal_reply(status), !closes && parser_ && parser_->get().keep_alive());
    }

    void answer(Reply reply, bool keep_alive) {
        ++served_;
        keep_alive = keep_alive && !closing_ && served_ < server_.settings.requests_per_connection;
        response_.emplace();
        response_->version(parser_ ? parser_->get().version() : 11);
        if (response_->version() < 10) response_->version(11);
        response_->result(static_cast<unsigned>(reply.status));
        response_->set(http::field::content_type, reply.content_type);
        for (const auto& [name, value] : reply.headers) response_->set(name, value);
        response_->body() = std::move(reply.body);
        response_->keep_alive(keep_alive);
        response_->prepare_payload();
        stream_.expires_after(server_.settings.head_wait);
        http::async_write(stream_, *response_, [self = shared_from_this(), keep_alive](error_code ec, size_t) {
            self->response_.reset();
            if (ec) return self->close();
            if (!keep_alive) return self->linger();
            self->await_next();
        });
    }

    // Ends sending, then drops what the client still sends for a moment, so that a
    // client still writing its request reads the answer instead of a reset.
    void linger() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.consume(buffer_.size());
        stream_.expires_after(kLinger);
        drain();
    }
    void drain() {
        stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code ec, size_t n) {
            self->drained_ += n;
            if (ec || self->drained_ > kLingerBytes) return self->close();
            self->drain();
        });
    }

    void close() {
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    HttpServer::Impl& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    const std::string peer_;
    const std::string client_;
    const bool counted_;
    std::chrono::steady_clock::time_point started_;
    size_t served_ = 0;
    size_t drained_ = 0;
    bool closing_ = false;
};

}  // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(io), [this](error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors or memory: try again shortly rather than spin.
            accept_pause.expires_after(kAcceptPause);
            accept_pause.async_wait([this](error_code) { accept(); });
            return;
        }
        error_code no_peer;
        const tcp::endpoint remote = socket.remote_endpoint(no_peer);
        if (!no_peer) {
            error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::string client = client_key(remote.address());
            const bool counted = admit(client);
            std::make_shared<Connection>(*this, std::move(socket), remote.address().to_string(), std::move(client),
                                         counted)
                ->start();
        }
        accept();
    });
}

HttpServer::HttpServer(ServerSettings settings, Handler handler, Refused refused)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(handler), std::move(refused))) {}

HttpServer::~HttpServer() {
    stop();
    impl_->workers.shutdown();
}

int HttpServer::bind(const std::string& address, int port) {
    error_code ec;
    net::ip::address ip = net::ip::make_address(address, ec);
    if (ec) {
        tcp::resolver resolver(impl_->io);
        const auto found = resolver.resolve(address, "", ec);
        if (ec || found.empty()) return -1;
        ip = found.begin()->endpoint().address();
    }
    const tcp::endpoint at(ip, static_cast<unsigned short>(port));
    tcp::acceptor& acceptor = impl_->acceptor;
    acceptor.open(at.protocol(), ec);
    // Never SO_REUSEPORT: a page owns its port alone.
    if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(at, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error_code ignored;
        acceptor.close(ignored);
        return -1;
    }
    return acceptor.local_endpoint().port();
}

void HttpServer::run() {
    net::post(impl_->io, [impl = impl_.get()] { impl->accept(); });
    // The loop reads heads and writes answers; the members run on the workers.
    const unsigned loops = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    std::vector<std::thread> more;
    for (unsigned i = 1; i < loops; ++i) more.emplace_back([this] { impl_->io.run(); });
    impl_->io.run();
    for (std::thread& thread : more) thread.join();
}

void HttpServer::stop() {
    net::post(impl_->io, [impl = impl_.get()] {
        error_code ignored;
        impl->acceptor.close(ignored);
        impl->accept_pause.cancel();
    });
    impl_->io.stop();
}

}  // namespace vestra::platform::inet
