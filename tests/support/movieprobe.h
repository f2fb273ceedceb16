#pragma once
// What ffprobe reads of a movie file written by a recording.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVector>

// Frame count, width and height of a movie's video stream; -1s when ffprobe
// cannot read it.
inline QVector<int> ProbeMovie(const QString& sPath)
{
    QProcess q;
    q.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=nb_read_frames,width,height", "-of", "json", sPath});
    if (!q.waitForFinished(60000) || q.exitCode() != 0)
        return {-1, -1, -1};
    const QJsonObject o =
        QJsonDocument::fromJson(q.readAllStandardOutput()).object()["streams"].toArray().at(0).toObject();
    return {o["nb_read_frames"].toString().toInt(), o["width"].toInt(), o["height"].toInt()};
}
