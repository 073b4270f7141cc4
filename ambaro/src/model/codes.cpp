// SPDX-License-Identifier: Apache-2.0
#include "model/codes.h"

namespace ambaro {

std::string errorText(int value)
{
    switch (value) {
    case code::Ok:
        return "Operação realizada com sucesso";
    case code::DriverNotEnabled:
        return "O driver da placa não está habilitado";
    case code::DriverAlreadyEnabled:
        return "O driver da placa já está habilitado";
    case code::NoBoards:
        return "Nenhuma placa foi encontrada";
    case code::UnknownPort:
        return "Porta inexistente";
    case code::UnknownCard:
        return "Placa inexistente";
    case code::InvalidParameter:
        return "Parâmetro inválido";
    case code::LoggerExists:
        return "Já existe um logger nesta porta";
    case code::NoLogger:
        return "Não há logger nesta porta";
    case code::AlreadyRecording:
        return "A porta já está gravando";
    case code::NotRecording:
        return "A porta não está gravando";
    case code::FileNotCreated:
        return "Não foi possível criar o arquivo de gravação";
    case code::InvalidConfiguration:
        return "Configuração inválida";
    case code::NoCall:
        return "Nenhuma chamada nesta porta";
    case code::NoControl:
        return "O controle Ambaro não foi criado";
    case code::CaptureUnusable:
        return "Não foi possível abrir a captura";
    case boarderror::InputOverrun:
        return "Estouro do buffer de entrada da placa";
    case boarderror::SignalProcessor:
        return "Falha de comunicação com o processador de sinais";
    case boarderror::RegisterTimeout:
        return "Tempo esgotado na sinalização de registro MFC";
    case boarderror::LineSignalling:
        return "Sinalização de linha inválida no canal 16";
    case boarderror::RecordingNotWritten:
        return "Não foi possível gravar o arquivo de gravação";
    case boarderror::CallNotHeard:
        return "A gravação não contém o som da chamada";
    case boarderror::CaptureFileChanged:
        return "O arquivo da captura seguida foi truncado, substituído ou removido";
    default:
        return "Código de erro desconhecido: " + std::to_string(value);
    }
}

} // namespace ambaro
