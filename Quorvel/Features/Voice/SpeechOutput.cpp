#include "Quorvel/Features/Voice/SpeechOutput.h"

#include "QuorvelKit/Voice/SpeechAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

namespace Quorvel {
namespace {

// The pieces waiting for the sound device, read by the sink in pull mode.
class PcmQueue : public QIODevice {
public:
    void push(const QByteArray& pcm) {
        queue_.push_back(pcm);
        queued_ += pcm.size();
        Q_EMIT readyRead();
    }
    void clear() {
        queue_.clear();
        queued_ = 0;
        offset_ = 0;
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return queued_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 copied = 0;
        while (copied < maxSize && !queue_.empty()) {
            const QByteArray& front = queue_.front();
            const qint64 take = std::min<qint64>(maxSize - copied, front.size() - offset_);
            std::memcpy(data + copied, front.constData() + offset_, static_cast<size_t>(take));
            copied += take;
            offset_ += take;
            if (offset_ == front.size()) {
                queue_.pop_front();
                offset_ = 0;
            }
        }
        queued_ -= copied;
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::deque<QByteArray> queue_;
    qint64 queued_ = 0;
    qint64 offset_ = 0;
};

class SystemSpeechOutput final : public SpeechOutput {
public:
    ~SystemSpeechOutput() override {
        *alive_ = false;
        stop();
    }

    bool start() override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(QuorvelKit::SpeechAudio::kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) return false;
        sink_ = std::make_unique<QAudioSink>(device, format);
        // A short device buffer keeps the played position close to what is
        // heard and makes stopping quick.
        sink_->setBufferSize(format.bytesForDuration(200'000));
        queue_.open(QIODevice::ReadOnly);
        sink_->start(&queue_);
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
            sink_.reset();
            queue_.close();
            return false;
        }
        format_ = format;
        // The played position is polled only while a piece is waiting to be
        // heard; an idle speaker runs no timer.
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
        return true;
    }

    void append(const QByteArray& pcm) override {
        if (!sink_) return;
        appended_ += pcm.size();
        ends_.push_back(appended_);
        queue_.push(pcm);
        if (!poll_.isActive()) poll_.start();
    }

    void stop() override {
        poll_.stop();
        ends_.clear();
        if (!sink_) return;
        // reset() drops what the sound server still holds, so the voice
        // ends now rather than after the buffered audio.
        sink_->reset();
        sink_->stop();
        sink_.reset();
        queue_.clear();
        queue_.close();
    }

private:
    void check() {
        if (!sink_) return;
        const qint64 heard = format_.bytesForDuration(sink_->processedUSecs());
        // A sink that stopped on an error plays nothing more: what it held
        // counts as over, so the utterance still ends.
        const bool dead = sink_->state() == QAudio::StoppedState;
        const auto alive = alive_;
        while (!ends_.empty() && (dead || heard >= ends_.front())) {
            ends_.pop_front();
            if (ends_.empty()) poll_.stop();
            if (onPieceHeard) onPieceHeard();
            if (!*alive) return; // the listener ended the utterance
        }
        if (ends_.empty()) poll_.stop();
    }

    std::unique_ptr<QAudioSink> sink_;
    PcmQueue queue_;
    QAudioFormat format_;
    QTimer poll_;
    std::deque<qint64> ends_;
    qint64 appended_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<SpeechOutput> makeSystemSpeechOutput() {
    return std::make_unique<SystemSpeechOutput>();
}

} // namespace Quorvel
